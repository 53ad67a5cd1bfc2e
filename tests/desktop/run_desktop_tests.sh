#!/usr/bin/env bash
# End-to-end desktop tests: the built editor on a private Xvfb screen, driven with real X
# input (xdotool) through Qt's own file dialogs, checked with window queries and screenshots.
# Usage: run_desktop_tests.sh <path-to-teabrew-executable>
set -u

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 <path-to-teabrew-executable>" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "desktop tests skipped: Xvfb or xdotool not installed"
    exit 0
fi
for tool in import convert xprop xdpyinfo xclip; do
    if ! command -v "$tool" >/dev/null; then
        echo "desktop tests skipped: $tool (ImageMagick, x11-utils, xclip) not installed"
        exit 0
    fi
done

# The windows are titled in Chinese, which xdotool matches only under a UTF-8 character type: a
# new system, or a container, starts in the POSIX locale.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi

app="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sample="$(cd "$here/../../examples" && pwd)/sample-settings.csv"
expected="$here/expected-sample-edited.csv"

# Window-relative points: a plain spot of each toolbar button clear of its label, and row 0
# of the tea table (name) and of the settings grid (water temperature).
import_spot=(20 40)
export_spot=(200 40)
toggle_spot=(984 40)
name_cell=(110 170)
water_cell=(250 155)
blue=2196F3

runs="$(mktemp -d)"
# The scenarios read a copy: Ctrl+S writes back to the file read, never into the repository.
cp "$sample" "$runs/sample-settings.csv"
sample="$runs/sample-settings.csv"
xvfb_pid="" app_pid="" win="" work=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -s "$runs/bus.pid" ] && kill "$(cat "$runs/bus.pid")" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$runs"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Polls a command every 0.1 s until it succeeds; fails after the timeout in seconds.
wait_until() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# Xvfb picks a free display itself and writes its number to the given descriptor. Without
# -noreset it resets whenever its last client leaves, and the next scenario's program could find
# it closed for a moment.
Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 -nolisten tcp 3>"$runs/display" \
    >"$runs/xvfb.log" 2>&1 &
xvfb_pid=$!
display_ready() { [ -s "$runs/display" ]; }
takes_clients() { xdpyinfo >/dev/null 2>&1; }
if ! wait_until 10 display_ready; then
    echo "could not start Xvfb:" >&2
    cat "$runs/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(head -n1 "$runs/display")"
export DISPLAY
if ! wait_until 10 takes_clients; then
    echo "Xvfb on $DISPLAY takes no clients:" >&2
    cat "$runs/xvfb.log" >&2
    exit 1
fi

# A window manager on the screen for the scenarios that ask for one: openbox, the one under
# which the window was once left inactive after a dialog. Its home is its own.
wm_pid=""
start_window_manager() {
    command -v openbox >/dev/null || return 77
    mkdir -p "$runs/wm-home"
    env -u DBUS_SESSION_BUS_ADDRESS HOME="$runs/wm-home" XDG_CONFIG_HOME="$runs/wm-home/config" \
        openbox --sm-disable >"$runs/wm.log" 2>&1 &
    wm_pid=$!
    wait_until 10 window_manager_running || fail "openbox did not start: $(cat "$runs/wm.log")"
}
# A window manager names itself on the root window's _NET_SUPPORTING_WM_CHECK.
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
stop_window_manager() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    wm_pid=""
}

fail() {
    echo "  $*"
    return 1
}

# --all: xdotool otherwise matches the pid OR the name.
app_windows() { xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null; }
app_window() { app_windows "$1" | head -n1; }
title_is() { [ "$(xdotool getwindowname "$win" 2>/dev/null)" = "$1" ]; }
no_window() { [ -z "$(app_window "$1")" ]; }

shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
# The hex colour of a window-relative pixel of the last shot.
pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null; }
pixel_now_is() { shot && [ "$(pixel "$1" "$2")" = "$3" ]; }
pixel_now_differs() { shot && [ "$(pixel "$1" "$2")" != "$3" ]; }
region_hash() {
    convert "$work/shot.png" -crop "$1" +repage -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
region_now_is() { shot && [ "$(region_hash "$1")" = "$2" ]; }
region_now_differs() { shot && [ "$(region_hash "$1")" != "$2" ]; }

click() {
    xdotool mousemove --window "$win" "$1" "$2"
    sleep 0.1
    xdotool click 1
}

main_window_shown() { win="$(app_window '^Teabrew')"; [ -n "$win" ]; }

# A fresh program instance with its own home, runtime and working folder; arguments go to it.
# With keep_home set, it starts in the folder and home of the instance before, as the same user
# would start the program again.
keep_home=""
start_app() {
    if [ -z "$keep_home" ]; then
        work="$(mktemp -d "$runs/scenario.XXXX")"
        mkdir -p "$work/home" "$work/runtime" "$work/out"
        chmod 700 "$work/runtime"
    fi
    (cd "$work" && exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
        HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$app" "$@") \
        >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_until 10 main_window_shown || fail "the main window did not appear" || return 1
    # Painted once the Import button shows its colour, or, under an alert, once it is not black.
    if [ -n "${under_alert:-}" ]; then
        wait_until 10 pixel_now_differs "${import_spot[@]}" 000000 || fail "the window was not painted"
    else
        wait_until 10 pixel_now_is "${import_spot[@]}" "$blue" || fail "the window was not painted"
    fi
}

stop_app() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    app_pid="" win=""
}

# Qt's dialogs are titled in the display language: in Chinese at the start where Qt's
# translations are installed.
dialog_title() {
    case "$1" in
    Open) echo '(Open|開啟)' ;;
    "Save As") echo '(Save As|另存新檔)' ;;
    *) echo "$1" ;;
    esac
}
dialog=""
dialog_shown() { dialog="$(app_window "^$(dialog_title "$1")\$")"; [ -n "$dialog" ]; }
dialog_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; }

# Types a path into the dialog with the given title, which focuses its file-name field, and
# presses Return.
type_path_into() {
    local title=$1 path=$2
    wait_until 10 dialog_shown "$title" || fail "no \"$title\" dialog appeared" || return 1
    if ! wait_until 3 dialog_focused; then
        xdotool windowfocus --sync "$dialog"
    fi
    # Qt takes the focus-in event before it routes keys to the field.
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 10 "$path"
    xdotool key Return
}
answer_dialog() {
    local title=$1 path=$2
    type_path_into "$title" "$path" || return 1
    wait_until 10 no_window "^$(dialog_title "$title")\$" || fail "the \"$title\" dialog did not close"
}

# Types the path of a file that is there into the save dialog and answers its question whether
# to replace the file (a second window of the same title, No its default) with Yes.
answered_windows() { [ "$(app_windows "^$(dialog_title "$1")\$" | wc -l)" -ge 2 ]; }
answer_replace() {
    local title=$1 path=$2
    type_path_into "$title" "$path" || return 1
    wait_until 10 answered_windows "$title" || fail "the dialog did not ask to replace the file" ||
        return 1
    sleep 0.3
    xdotool key y
    wait_until 10 no_window "^$(dialog_title "$title")\$" || fail "the \"$title\" dialog did not close"
}

import_sample() {
    click "${import_spot[@]}"
    answer_dialog Open "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported"
}

# Clicks a line edit and replaces its text; the caller leaves it with a key.
edit_cell() {
    click "$1" "$2"
    sleep 0.2
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 10 "$3"
}

# The first and last light pixel (every channel at least 0xE0) along a one-pixel line.
light_span() {
    convert "$1" -crop "$2" +repage -depth 8 rgb:- 2>/dev/null | od -An -v -tu1 -w3 |
        awk '$1 >= 224 && $2 >= 224 && $3 >= 224 { if (first == "") first = NR - 1; last = NR - 1 }
             END { if (first != "") print first, last }'
}

scenario_window() {
    start_app || return 1
    local geometry
    geometry="$(xdotool getwindowgeometry "$win")"
    # Centred on the 1600x1000 screen: (1600 - 1024) / 2, (1000 - 600) / 2.
    grep -q "Position: 288,200 " <<<"$geometry" || fail "not centred: $geometry" || return 1
    grep -q "Geometry: 1024x600" <<<"$geometry" || fail "not 1024x600: $geometry" || return 1
    # The X server alone resizes any window; stopping a smaller size is the window manager's
    # part, which works from the minimum the window states in its size hints.
    xprop -id "$win" WM_NORMAL_HINTS | grep -q "minimum size: 1024 by 600" ||
        fail "no 1024x600 minimum in the size hints" || return 1
}

scenario_import_edit_export() {
    start_app || return 1
    import_sample || return 1
    edit_cell "${water_cell[@]}" 93
    # Tab moves on to the soaking time and selects its text.
    xdotool key Tab
    xdotool type --delay 10 200
    xdotool key Return
    edit_cell "${name_cell[@]}" 'Alishan "High" Oolong, 2026'
    xdotool key Return
    wait_until 5 title_is "Teabrew - sample-settings.csv*" || fail "edits not shown as pending" ||
        return 1
    click "${export_spot[@]}"
    answer_dialog "Save As" "$work/out/edited.csv" || return 1
    # The window now names the file written, with no edit pending.
    wait_until 10 title_is "Teabrew - edited.csv" || fail "edits still pending" || return 1
    cmp "$expected" "$work/out/edited.csv" || fail "the exported file differs" || return 1
}

# Clicks the last button of the alert being shown: it sits in the card's bottom-right corner,
# inside the card's 24 px side and 16 px bottom margins.
click_last_alert_button() {
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no alert over the window" ||
        return 1
    sleep 0.5
    shot
    local row column
    row="$(light_span "$work/shot.png" 1024x1+0+300)"
    column="$(light_span "$work/shot.png" 1x600+512+0)"
    [ -n "$row" ] && [ -n "$column" ] || fail "no alert card" || return 1
    click $(( ${row#* } - 24 - 15 )) $(( ${column#* } - 16 - 8 ))
    wait_until 5 pixel_now_is "${import_spot[@]}" "$blue" || fail "the alert stayed"
}

# A tea name still being typed when Export is clicked reaches the file.
scenario_export_while_typing() {
    start_app || return 1
    import_sample || return 1
    edit_cell "${name_cell[@]}" 'Typed Oolong'
    click "${export_spot[@]}"
    answer_dialog "Save As" "$work/out/typed.csv" || return 1
    wait_until 10 test -s "$work/out/typed.csv" || fail "nothing was written" || return 1
    grep -q '^Typed Oolong,' "$work/out/typed.csv" || fail "the typed name is not in the file" ||
        return 1
    wait_until 5 title_is "Teabrew - typed.csv" ||
        fail "title after export: $(xdotool getwindowname "$win")" || return 1
    # Leaving the cell now records nothing: the file already holds what it shows.
    click "${water_cell[@]}"
    sleep 0.5
    title_is "Teabrew - typed.csv" || fail "an edit is pending after the export"
}

# An editor focused in one file records nothing in the next one.
scenario_import_over_a_focused_editor() {
    start_app || return 1
    import_sample || return 1
    printf 'h\r\n1\r\nn\r\n,a,b,c,d,e,f,g,h\r\n90,100,300,10,10,10,10,x\r\n90,100,300,10,10,10,10,y\r\nf' \
        >"$work/small.csv"
    # Row 5 of the grid: type into its water temperature, stay in the field.
    edit_cell "${water_cell[0]}" $(( water_cell[1] + 5 * 60 )) 91
    click "${import_spot[@]}"
    click_last_alert_button || return 1
    answer_dialog Open "$work/small.csv" || return 1
    wait_until 10 title_is "Teabrew - small.csv" || fail "the small file was not imported" || return 1
    sleep 0.5
    title_is "Teabrew - small.csv" || fail "an edit is pending in the new file" || return 1
    click "${export_spot[@]}"
    answer_dialog "Save As" "$work/out/small.csv" || fail "export refused in the new file" || return 1
    # The export replaces the target once it is written, which may be after the dialog closes.
    wait_until 10 cmp -s "$work/small.csv" "$work/out/small.csv" ||
        fail "the new file was exported with changes"
}

# The keyboard alone after the start: open, edit, move, take back, save.
scenario_keyboard_only() {
    start_app || return 1
    xdotool key --clearmodifiers ctrl+o
    answer_dialog Open "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported" ||
        return 1
    # What a window manager does once a dialog closes: the main window has the focus again.
    xdotool windowfocus --sync "$win"
    # The first cell has the focus, its text selected.
    sleep 0.3
    xdotool type --delay 10 93
    xdotool key Down
    xdotool type --delay 10 88
    xdotool key Tab
    xdotool type --delay 10 150
    xdotool key Tab
    # Nothing typed in this field yet: Ctrl+Z takes back the soaking time.
    xdotool key --clearmodifiers ctrl+z
    sleep 0.3
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/keyboard.csv" || return 1
    wait_until 10 test -s "$work/out/keyboard.csv" || fail "nothing was written" || return 1
    cmp "$here/expected-keyboard-edited.csv" "$work/out/keyboard.csv" ||
        fail "the exported file differs" || return 1
}

# Ctrl+Y redoes as Ctrl+Shift+Z does, on a desktop with no settings of its own: the typing in
# the field being typed in, and a step of the workbook once the field was left.
scenario_redo_keys() {
    start_app || return 1
    import_sample || return 1
    local redo
    for redo in ctrl+y ctrl+shift+z; do
        edit_cell "${water_cell[@]}" 93
        wait_until 5 title_is "Teabrew - sample-settings.csv*" || fail "the typing is not pending" ||
            return 1
        xdotool key --clearmodifiers ctrl+z
        wait_until 5 title_is "Teabrew - sample-settings.csv" || fail "ctrl+z left the typing" ||
            return 1
        xdotool key --clearmodifiers "$redo"
        wait_until 5 title_is "Teabrew - sample-settings.csv*" ||
            fail "$redo did not redo the field's typing" || return 1
        xdotool key Return
        xdotool key --clearmodifiers ctrl+z
        wait_until 5 title_is "Teabrew - sample-settings.csv" || fail "ctrl+z took back no step" ||
            return 1
        xdotool key --clearmodifiers "$redo"
        wait_until 5 title_is "Teabrew - sample-settings.csv*" ||
            fail "$redo did not redo the step" || return 1
        xdotool key --clearmodifiers ctrl+z
        wait_until 5 title_is "Teabrew - sample-settings.csv" || return 1
    done
}

# Typing after a bar closed with Escape replaces the cell's selected text, as it would have
# before the bar opened.
scenario_bars_give_the_cell_back() {
    start_app || return 1
    import_sample || return 1
    xdotool windowfocus --sync "$win"
    sleep 0.3
    local bar
    for bar in ctrl+f ctrl+g ctrl+h ctrl+shift+r; do
        # The first cell has the focus, its text selected.
        xdotool key --clearmodifiers ctrl+a
        xdotool key --clearmodifiers "$bar"
        sleep 0.3
        xdotool type --delay 10 zzz
        xdotool key Escape
        sleep 0.3
        xdotool type --delay 10 81
    done
    click "${export_spot[@]}"
    answer_dialog "Save As" "$work/out/bars.csv" || return 1
    wait_until 10 test -s "$work/out/bars.csv" || fail "nothing was written" || return 1
    local first
    first="$(sed -n 5p "$work/out/bars.csv" | cut -d, -f1)"
    [ "$first" = 81 ] || fail "the first water temperature is $first, not 81"
}

scenario_refused_export() {
    start_app || return 1
    import_sample || return 1
    edit_cell "${water_cell[@]}" 120
    xdotool key Return
    click "${export_spot[@]}"
    # The alert darkens the whole window, the Import button included.
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no alert over the window" ||
        return 1
    # Time for the repaint to finish, and for a dialog that should not open to show.
    sleep 0.5
    shot
    local spot x y hex
    for spot in "20 40" "2 2" "1021 597" "60 300" "900 500"; do
        read -r x y <<<"$spot"
        hex="$(pixel "$x" "$y")"
        # The barrier is black at about 54 %: nothing under it stays brighter than 0x80.
        [ "${#hex}" -ge 6 ] &&
            (( 16#${hex:0:2} < 0x80 && 16#${hex:2:2} < 0x80 && 16#${hex:4:2} < 0x80 )) ||
            fail "not darkened at $spot: $hex" || return 1
    done
    # Drawn inside the main window: no other window, no save dialog.
    [ "$(app_windows '' | wc -l)" -eq 1 ] || fail "another window opened" || return 1
    # The alert card is the light box across the window's middle; its only button sits in
    # the bottom-right corner, inside the card's 24 px side and 16 px bottom margins. The
    # point lies within the card, where a click that misses the button closes nothing.
    local row column
    row="$(light_span "$work/shot.png" 1024x1+0+300)"
    column="$(light_span "$work/shot.png" 1x600+512+0)"
    [ -n "$row" ] && [ -n "$column" ] || fail "no alert card" || return 1
    click $(( ${row#* } - 24 - 15 )) $(( ${column#* } - 16 - 8 ))
    wait_until 5 pixel_now_is "${import_spot[@]}" "$blue" || fail "the alert stayed" || return 1
    [ -z "$(find "$work" -name '*.csv')" ] || fail "a file was written" || return 1
    title_is "Teabrew - sample-settings.csv*" || fail "the edit is no longer pending"
}

scenario_language_toggle() {
    start_app || return 1
    shot
    local buttons="250x60+10+10" before
    before="$(region_hash "$buttons")"
    click "${toggle_spot[@]}"
    wait_until 5 region_now_differs "$buttons" "$before" || fail "the labels did not change" ||
        return 1
    click "${toggle_spot[@]}"
    wait_until 5 region_now_is "$buttons" "$before" || fail "the labels did not come back"
}

# Export with nothing imported writes nothing: no save dialog, a word instead.
scenario_export_before_import() {
    start_app || return 1
    xdotool key --clearmodifiers ctrl+s
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no alert over the window" ||
        return 1
    sleep 1
    [ -z "$(app_window "^$(dialog_title "Save As")\$")" ] || fail "the save dialog opened" || return 1
    xdotool key Escape
    wait_until 5 pixel_now_is "${import_spot[@]}" "$blue" || fail "the alert stayed"
}

# A block pasted from the cell's own menu or with the middle button fills the cells around, as
# Ctrl+V does.
scenario_paste_routes() {
    start_app || return 1
    import_sample || return 1
    printf '81\t182\n83\t250\n' | xclip -selection clipboard
    xdotool mousemove --window "$win" "${water_cell[@]}"
    sleep 0.1
    xdotool click 3
    sleep 0.5
    # The menu's own letter for Paste.
    xdotool key p
    sleep 0.3
    printf '86\t300\n' | xclip -selection primary
    xdotool mousemove --window "$win" "${water_cell[0]}" $(( water_cell[1] + 2 * 60 ))
    sleep 0.1
    xdotool click 2
    sleep 0.3
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/pasted.csv" || return 1
    wait_until 10 test -s "$work/out/pasted.csv" || fail "nothing was written" || return 1
    local rows
    rows="$(sed -n '5,7p' "$work/out/pasted.csv" | cut -d, -f1-3 | tr -d '\r' | tr '\n' ' ')"
    [ "$rows" = "81,182,500 83,250,500 86,300,600 " ] || fail "rows 5 to 7 hold: $rows"
}

# Prompts that close leave the keyboard where it was; Enter in a tea cell commits and goes down,
# Shift+Enter back up.
scenario_focus_comes_back() {
    start_app || return 1
    import_sample || return 1
    edit_cell "${water_cell[@]}" 9
    # Refused: 9 is no water temperature. Escape closes the alert; typing goes on in the cell.
    xdotool key --clearmodifiers ctrl+s
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no refusal alert" || return 1
    xdotool key Escape
    sleep 0.3
    xdotool type --delay 10 1
    # The discard question before an import, and the one before closing: Escape keeps it all.
    xdotool key --clearmodifiers ctrl+o
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no discard prompt" || return 1
    xdotool key Escape
    sleep 0.3
    xdotool key BackSpace
    xdotool type --delay 10 2
    xdotool key --clearmodifiers ctrl+q
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no close prompt" || return 1
    xdotool key Escape
    sleep 0.3
    xdotool key BackSpace
    xdotool type --delay 10 3
    # Enter commits a tea name and goes to the next tea's; Shift+Enter comes back.
    edit_cell "${name_cell[@]}" Zed
    xdotool key Return
    xdotool key shift+Return
    xdotool key End
    xdotool type --delay 10 s
    xdotool key Return
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/focus.csv" || return 1
    wait_until 10 test -s "$work/out/focus.csv" || fail "nothing was written" || return 1
    grep -q $'^93,180,500,' "$work/out/focus.csv" || fail "row 5: $(sed -n 5p "$work/out/focus.csv")" ||
        return 1
    grep -q '^Zeds,' "$work/out/focus.csv" || fail "row 3: $(sed -n 3p "$work/out/focus.csv")"
}

# A file given on the command line takes the typing in its first cell at once.
scenario_start_with_file() {
    start_app "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported" ||
        return 1
    sleep 0.3
    xdotool type --delay 10 93
    wait_until 5 title_is "Teabrew - sample-settings.csv*" || fail "the typing went nowhere"
}

# Rows and teas by the keyboard alone: select two rows, duplicate them, edit a copy, move it up,
# delete another row, add a tea and name it, take the name back, export.
scenario_rows_by_keyboard() {
    start_app || return 1
    xdotool key --clearmodifiers ctrl+o
    answer_dialog Open "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported" ||
        return 1
    xdotool windowfocus --sync "$win"
    sleep 0.3
    # From the first row's water temperature: rows 1 and 2 (file rows 6 and 7) selected.
    xdotool key Down shift+space shift+Down
    # Their copies come in below them, the first copy focused.
    xdotool key shift+alt+Down
    sleep 0.2
    # Escape leaves the selection (and would take back typing in the cell); the edited copy
    # moves up one, above the second original.
    xdotool key Escape
    xdotool type --delay 10 91
    xdotool key alt+Up
    sleep 0.2
    # The row below it now is the second original: deleted.
    xdotool key Down ctrl+minus
    sleep 0.2
    # Back to the first cell, and from there to the tea table.
    xdotool key ctrl+Home shift+Tab
    sleep 0.2
    # That is the last tea's name. A tea above it, index one more than the largest, its name
    # focused: typed, and taken back.
    xdotool key ctrl+plus
    sleep 0.2
    xdotool type --delay 10 Jade
    xdotool key Return
    sleep 0.2
    xdotool key --clearmodifiers ctrl+z
    sleep 0.3
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/rows.csv" || return 1
    wait_until 10 test -s "$work/out/rows.csv" || fail "nothing was written" || return 1
    cmp "$here/expected-rows-by-keyboard.csv" "$work/out/rows.csv" ||
        fail "the exported file differs" || return 1
}

# Two cells edited, the review opened with its key, the first change reverted there, then
# exported: the file holds the other change only.
scenario_review_revert_export() {
    start_app "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported" ||
        return 1
    sleep 0.3
    # The first water temperature, and Tab on to the soaking time beside it.
    xdotool type --delay 10 93
    xdotool key Tab
    xdotool type --delay 10 200
    wait_until 5 title_is "Teabrew - sample-settings.csv*" || fail "the edits went nowhere" ||
        return 1
    xdotool key --clearmodifiers ctrl+shift+r
    sleep 0.5
    # The list has the keyboard, its first entry chosen: the water temperature, reverted.
    xdotool key Delete
    sleep 0.3
    xdotool key Escape
    sleep 0.3
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/reviewed.csv" || return 1
    wait_until 10 test -s "$work/out/reviewed.csv" || fail "nothing was written" || return 1
    cmp "$here/expected-review-revert.csv" "$work/out/reviewed.csv" ||
        fail "the exported file differs" || return 1
}

# The keys of a cell as in a spreadsheet, with Qt's -style given before the file: Enter goes
# down a row, Escape takes back the typing there, Right leaves a cell whose text is selected,
# Shift+Enter goes up a row.
scenario_spreadsheet_keys() {
    start_app -style fusion "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported" ||
        return 1
    sleep 0.3
    xdotool type --delay 10 93
    xdotool key Return
    xdotool type --delay 10 88
    xdotool key Escape
    sleep 0.2
    xdotool key Right
    xdotool type --delay 10 250
    xdotool key shift+Return
    # Nothing typed in the first row's soaking time: Escape changes nothing.
    xdotool key Escape
    sleep 0.2
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/keys.csv" || return 1
    wait_until 10 test -s "$work/out/keys.csv" || fail "nothing was written" || return 1
    edited_sample both >"$work/expected.csv"
    cmp "$work/expected.csv" "$work/out/keys.csv" || fail "the exported file differs"
}

# The sample with its first water temperature typed as 93 and, with a second argument, the
# second row's soaking time as 250.
edited_sample() {
    if [ -n "${1:-}" ]; then
        sed -e '5s/^95,180,/93,180,/' -e '6s/^95,240,/95,250,/' "$sample"
    else
        sed -e '5s/^95,180,/93,180,/' "$sample"
    fi
}

# Edits typed, the editor killed outright, started again with the same file: Return on the
# offer restores them, and the export holds them.
scenario_kill_and_restore() {
    start_app || return 1
    cp "$sample" "$work/out/tea.csv"
    stop_app
    keep_home=1
    start_app "$work/out/tea.csv" || { keep_home=""; return 1; }
    wait_until 10 title_is "Teabrew - tea.csv" || fail "the file was not imported" || return 1
    sleep 0.3
    xdotool type --delay 10 93
    wait_until 5 title_is "Teabrew - tea.csv*" || fail "the typing went nowhere" || return 1
    local journals="$work/home/.local/share/teabrew/journal"
    has_journal() { ls "$journals"/*.journal >/dev/null 2>&1; }
    wait_until 5 has_journal || fail "no journal was written" || return 1
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=""
    # The offer dims the window.
    under_alert=1 start_app "$work/out/tea.csv"
    keep_home=""
    wait_until 10 title_is "Teabrew - tea.csv" || fail "the file was not imported again" ||
        return 1
    xdotool windowfocus --sync "$win"
    sleep 0.5
    xdotool key Return
    wait_until 5 title_is "Teabrew - tea.csv*" || fail "the edits were not restored" || return 1
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/restored.csv" || return 1
    wait_until 10 test -s "$work/out/restored.csv" || fail "nothing was written" || return 1
    edited_sample >"$work/expected.csv"
    cmp "$work/expected.csv" "$work/out/restored.csv" || fail "the exported file differs" ||
        return 1
    # Exported, the journal is gone.
    wait_until 5 sh -c "! ls '$journals'/*.journal >/dev/null 2>&1" ||
        fail "the journal stayed after the export"
}

# A cell edited, another cell of the file changed by another program, Export over it: Return on
# the question merges, and the file holds both changes.
scenario_external_edit_merge() {
    start_app || return 1
    cp "$sample" "$work/out/tea.csv"
    xdotool key --clearmodifiers ctrl+o
    answer_dialog Open "$work/out/tea.csv" || return 1
    wait_until 10 title_is "Teabrew - tea.csv" || fail "the file was not imported" || return 1
    xdotool windowfocus --sync "$win"
    sleep 0.3
    xdotool type --delay 10 93
    wait_until 5 title_is "Teabrew - tea.csv*" || fail "the typing went nowhere" || return 1
    sed -e '6s/^95,240,/95,250,/' "$sample" >"$work/out/other.tmp"
    mv "$work/out/other.tmp" "$work/out/tea.csv"
    # The window says so; the keys still reach the window's shortcuts. Ctrl+S saves in place
    # with no dialog, and first asks about the other program's change: Return merges.
    sleep 1
    xdotool key --clearmodifiers ctrl+s
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no question over the window" ||
        return 1
    sleep 0.5
    [ -z "$(app_window "^$(dialog_title "Save As")\$")" ] || fail "the save dialog opened" || return 1
    xdotool key Return
    edited_sample both >"$work/expected.csv"
    has_both() { cmp -s "$work/expected.csv" "$work/out/tea.csv"; }
    wait_until 10 has_both || { diff "$work/expected.csv" "$work/out/tea.csv" | head -5; fail "the file does not hold both changes"; }
}

# Ctrl+S saves to the file imported, with no dialog: refused while a value fails, then written
# in place, the journal gone and the title's * with it; Ctrl+Shift+S asks where.
scenario_save_in_place() {
    start_app || return 1
    cp "$sample" "$work/out/tea.csv"
    xdotool key --clearmodifiers ctrl+o
    answer_dialog Open "$work/out/tea.csv" || return 1
    wait_until 10 title_is "Teabrew - tea.csv" || fail "the file was not imported" || return 1
    xdotool windowfocus --sync "$win"
    sleep 0.3
    xdotool type --delay 10 120
    wait_until 5 title_is "Teabrew - tea.csv*" || fail "the typing went nowhere" || return 1
    xdotool key --clearmodifiers ctrl+s
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no refusal over the window" ||
        return 1
    sleep 0.5
    [ -z "$(app_window "^$(dialog_title "Save As")\$")" ] || fail "a save dialog opened" || return 1
    cmp -s "$sample" "$work/out/tea.csv" || fail "the file was written while a value fails" ||
        return 1
    # The refusal's button leads back to the failing cell.
    xdotool key Return
    wait_until 5 pixel_now_is "${import_spot[@]}" "$blue" || fail "the refusal stayed" || return 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 10 93
    local journals="$work/home/.local/share/teabrew/journal"
    has_journal() { ls "$journals"/*.journal >/dev/null 2>&1; }
    wait_until 5 has_journal || fail "no journal was written" || return 1
    xdotool key --clearmodifiers ctrl+s
    edited_sample >"$work/expected.csv"
    saved() { cmp -s "$work/expected.csv" "$work/out/tea.csv"; }
    wait_until 10 saved || fail "the file was not saved in place" || return 1
    wait_until 5 title_is "Teabrew - tea.csv" || fail "the edit is still pending" || return 1
    [ -z "$(app_window "^$(dialog_title "Save As")\$")" ] || fail "a save dialog opened" || return 1
    wait_until 5 sh -c "! ls '$journals'/*.journal >/dev/null 2>&1" ||
        fail "the journal stayed after the save" || return 1
    xdotool key --clearmodifiers ctrl+shift+s
    wait_until 10 dialog_shown "Save As" || fail "Ctrl+Shift+S opened no save dialog" || return 1
    xdotool key Escape
    wait_until 10 no_window "^$(dialog_title "Save As")\$" || fail "the save dialog did not close"
}

# A file as pandas writes it back (every row padded with empty cells to the widest): Import asks
# once whether to read it without the padding, Return reads it, and the export is the file as
# Teabrew wrote it before.
scenario_from_spreadsheet() {
    start_app || return 1
    printf 'h,v1,,,,,,,\r\n1,2,,,,,,,\r\nn,m,,,,,,,\r\n,a,b,c,d,e,f,g,h\r\n85,100,300,25,25,25,25,x,\r\n,,,,,,,,\r\n' \
        >"$work/padded.csv"
    click "${import_spot[@]}"
    answer_dialog Open "$work/padded.csv" || return 1
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no question over the window" ||
        return 1
    sleep 0.5
    xdotool key Return
    wait_until 10 title_is "Teabrew - padded.csv" || fail "Return did not read the file" || return 1
    click "${export_spot[@]}"
    answer_dialog "Save As" "$work/out/padded.csv" || return 1
    wait_until 10 test -s "$work/out/padded.csv" || fail "nothing was written" || return 1
    printf 'h,v1\r\n1,2\r\nn,m\r\n,a,b,c,d,e,f,g,h\r\n85,100,300,25,25,25,25,x\r\n""' \
        >"$work/expected-padded.csv"
    cmp -s "$work/expected-padded.csv" "$work/out/padded.csv" ||
        fail "the export is not the file without its padding"
}

# How far the pixels of an area stand out from every ground given (hex colours): the largest
# WCAG contrast ratio any of them reaches against all the grounds, in hundredths.
standing_out() {
    local crop=$1
    shift
    convert "$work/shot.png" -crop "$crop" +repage -depth 8 rgb:- 2>/dev/null | od -An -v -tu1 -w3 |
        awk -v grounds="$*" '
            function linear(v) {
                v /= 255
                return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ^ 2.4
            }
            function luminance(r, g, b) {
                return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)
            }
            function digit(h, at) { return index("0123456789abcdef", tolower(substr(h, at, 1))) - 1 }
            function channel(h, at) { return digit(h, at) * 16 + digit(h, at + 1) }
            BEGIN {
                n = split(grounds, hex, " ")
                for (i = 1; i <= n; i++)
                    ground[i] = luminance(channel(hex[i], 1), channel(hex[i], 3), channel(hex[i], 5))
            }
            {
                l = luminance($1, $2, $3)
                least = 99
                for (i = 1; i <= n; i++) {
                    high = l > ground[i] ? l : ground[i]
                    low = l > ground[i] ? ground[i] : l
                    c = (high + 0.05) / (low + 0.05)
                    if (c < least) least = c
                }
                if (least > best) best = least
            }
            END { printf "%d\n", best * 100 }'
}

# The first and last pixel of exactly this colour along a one-pixel line.
color_span() {
    convert "$work/shot.png" -crop "$1" +repage -depth 8 rgb:- 2>/dev/null | od -An -v -tx1 -w3 |
        awk -v want="$(echo "$2" | tr 'A-F' 'a-f')" '{ if ($1 $2 $3 == want) { if (first == "") first = NR - 1; last = NR - 1 } }
             END { if (first != "") print first, last }'
}

# Under GTK's dark Adwaita through Qt's gtk3 platform theme, a passing cell's outline and a tea
# cell's stand out from the field and the ground by 3:1, and an error text by 4.5:1, and so do
# the toolbar's labels and selected text; the focused cell's and the find field's frames and
# the frame of an alert's default button by 3:1.
scenario_dark_theme() {
    {
        printf 'h\r\n1\r\nn\r\n,注水溫度,浸泡時間,總注水量,靜置時間1,攪拌時間1,靜置時間2,攪拌時間2,茶種\r\n'
        printf '1,0,1,10,10,10,10,x\r\n90,100,300,10,10,10,10,y\r\nf'
    } >"$runs/dark.csv"
    QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark start_app "$runs/dark.csv" || return 1
    wait_until 10 title_is "Teabrew - dark.csv" || fail "the file was not imported" || return 1
    sleep 0.5
    shot
    # Below the last tea: the grid's and the table's ground. Without the theme's plugin the
    # program stays light, and there is nothing to see here.
    local ground
    ground="$(pixel 110 260)"
    if (( 16#${ground:0:2} > 0x80 )); then
        echo "  skipped: the gtk3 platform theme (qt6-gtk-platformtheme) left the program light"
        return 0
    fi
    # Settings row 1's total water (slot 3, from x 405), down from the field's middle past its
    # bottom; the tea's name cell, down past the table's last row.
    local outline tea error card
    # The window's own ground, between the toolbar's buttons, which an alert's card takes.
    card="$(pixel 600 40)"
    outline="$(standing_out 1x40+455+210 "$(pixel 455 213)" "$(pixel 455 255)")"
    [ "$outline" -ge 300 ] || fail "a cell's outline stands out by $outline/100" || return 1
    tea="$(standing_out 1x40+110+170 "$(pixel 110 170)" "$ground")"
    [ "$tea" -ge 300 ] || fail "a tea cell's outline stands out by $tea/100" || return 1
    # Row 0's error texts under its fields, on the grid's ground.
    error="$(standing_out 300x30+207+168 "$(pixel 300 198)")"
    [ "$error" -ge 450 ] || fail "the error texts stand out by $error/100" || return 1
    # The toolbar's labels on their buttons, the language picture's "A" on its white card, and
    # the first cell's text, selected as a file arrives, on the selection.
    local label
    label="$(standing_out 40x16+50+33 "$(pixel 20 20)")"
    [ "$label" -ge 450 ] || fail "Import's label stands out by $label/100" || return 1
    label="$(standing_out 40x16+180+33 "$(pixel 150 20)")"
    [ "$label" -ge 450 ] || fail "Export's label stands out by $label/100" || return 1
    label="$(standing_out 12x12+985+41 ffffff)"
    [ "$label" -ge 450 ] || fail "the language picture's A stands out by $label/100" || return 1
    label="$(standing_out 12x10+209+150 "$(pixel 209 146)")"
    [ "$label" -ge 450 ] || fail "the selected text stands out by $label/100" || return 1
    # Row 1's total water with the keyboard: down through its frame's bottom edge, right of
    # the text.
    click 455 213
    sleep 0.5
    shot
    local focus
    focus="$(standing_out 1x20+500+215 "$(pixel 500 213)" "$(pixel 500 255)")"
    [ "$focus" -ge 300 ] || fail "the focus frame stands out by $focus/100" || return 1
    # The find bar's field (at the window's foot, from x 245 to 553) takes the keyboard: down
    # through its frame's bottom edge, right of the text, to the bar's ground.
    xdotool key --clearmodifiers ctrl+f
    sleep 0.7
    shot
    focus="$(standing_out 1x20+540+530 "$(pixel 540 530)" "$(pixel 540 548)")"
    [ "$focus" -ge 300 ] || fail "the find field's focus frame stands out by $focus/100" ||
        return 1
    xdotool key --clearmodifiers Escape
    sleep 0.3
    # Row 0 fails: Ctrl+S is refused with an alert, its one button the default, in the card's
    # bottom-right corner inside its 24 px side and 16 px bottom margins. The card has the
    # window's ground; around it the barrier darkens everything.
    xdotool key --clearmodifiers ctrl+s
    wait_until 5 pixel_now_differs "${import_spot[@]}" "$blue" || fail "no alert over the window" ||
        return 1
    sleep 0.5
    shot
    local row column right bottom frame
    row="$(color_span 1024x1+0+300 "$card")"
    column="$(color_span 1x600+512+0 "$card")"
    [ -n "$row" ] && [ -n "$column" ] || fail "no alert card" || return 1
    right=$(( ${row#* } - 24 )) bottom=$(( ${column#* } - 16 ))
    frame="$(standing_out 1x16+$(( right - 6 ))+$(( bottom - 12 )) \
        "$(pixel $(( right - 6 )) $(( bottom - 12 )))" "$(pixel $(( right - 6 )) $(( bottom - 4 )))" \
        "$(pixel $(( right - 6 )) $(( bottom + 4 )))")"
    [ "$frame" -ge 300 ] || fail "the default button's frame stands out by $frame/100"
}

# The python3 that has the AT-SPI bindings: the one on the path, else the system's own.
atspi_python() {
    local python
    for python in "$(command -v python3)" "$(command -p -v python3)"; do
        if [ -n "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null; then
            echo "$python"
            return 0
        fi
    done
    return 1
}

# A session bus of the scenario's own, which starts the accessibility bus when asked. Its
# address is in $runs/bus; the program that holds it open, in $runs/bus.pid. What the bus starts
# is kept off the screen, which would otherwise be told the address and outlive the bus on it.
bus_pid=""
start_session_bus() {
    rm -f "$runs/bus" "$runs/bus.pid"
    # The accessibility bus puts its socket in the runtime folder, else in one folder for the
    # whole user, where another run's bus would take its place.
    mkdir -p "$runs/bus-runtime"
    chmod 700 "$runs/bus-runtime"
    env -u DISPLAY XDG_RUNTIME_DIR="$runs/bus-runtime" dbus-run-session -- sh -c 'echo $$ >"$1.pid"; echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.new";
        mv "$1.new" "$1"; exec sleep 600' sh "$runs/bus" >/dev/null 2>&1 &
    bus_pid=$!
    wait_until 10 test -s "$runs/bus" || fail "no session bus started"
}
# Ending what holds it open ends the bus, and the accessibility bus with it.
stop_session_bus() {
    [ -s "$runs/bus.pid" ] && kill "$(cat "$runs/bus.pid")" 2>/dev/null
    [ -n "$bus_pid" ] && wait "$bus_pid" 2>/dev/null
    rm -f "$runs/bus.pid"
    bus_pid=""
}

# What a screen reader is told, read through AT-SPI on a session bus of the scenario's own: the
# grid as a table, the announcement of an export, the prompts as named alerts with the keyboard
# on their default buttons.
scenario_screen_reader() {
    with_screen_reader screen_reader_steps
}

# Tab from the find bar once round the window and on: the tea table, the grid row by row, the
# open bars, the status line's buttons, and round again.
# The same under openbox, which gives the focus back as a dialog goes: there the window once had
# the keyboard after the open dialog, yet was not active and had nothing focused.
scenario_screen_reader_openbox() {
    start_window_manager || return $?
    with_screen_reader screen_reader_steps
    local status=$?
    stop_window_manager
    return "$status"
}

# A screen reader asking the table for a cell of a row out of view, as Orca's table commands do.
scenario_out_of_view_cells() {
    with_screen_reader out_of_view_steps
}

out_of_view_steps() {
    local check=("$1" "$here/atspi_check.py")
    "$1" - "$work/many.csv" <<'PYTHON'
import sys
rows = ["%d,%d,300,25,25,25,25,lot %d" % (80 + row % 20, 100 + row, row) for row in range(1000)]
with open(sys.argv[1], "w", newline="") as out:
    out.write("h\r\n1\r\nn\r\nt\r\n" + "\r\n".join(rows) + "\r\nf")
PYTHON
    start_app "$work/many.csv" || return 1
    wait_until 10 title_is "Teabrew - many.csv" || fail "the file was not imported" || return 1
    ask out_of_view "$app_pid" 1000 || return 1
    sleep 0.3
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended while its table was asked"
}

scenario_tab_order() {
    with_screen_reader tab_order_steps
}

tab_order_steps() {
    local check=("$1" "$here/atspi_check.py")
    start_app "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported" ||
        return 1
    sleep 0.3
    # An edit, so that the status line offers the review.
    xdotool type --delay 10 93
    xdotool key Tab
    xdotool key --clearmodifiers ctrl+f
    sleep 0.3
    listen "$work/focuses" focuses "$app_pid"
    local listener=$!
    wait_until 10 grep -qs listening "$work/focuses" || fail "the listener did not start" || return 1
    # One round is 6 teas of 2 cells, 12 rows of 8, the find bar and the status line.
    local tab
    for tab in $(seq 1 150); do
        xdotool key Tab
        sleep 0.02
    done
    wait "$listener"
    ask round "$work/focuses" 6 12 檢視變更 注水溫度 浸泡時間 總注水量 靜置時間1 攪拌時間1 靜置時間2 \
        攪拌時間2 茶種
}

with_screen_reader() {
    local python
    if ! python="$(atspi_python)" || ! command -v dbus-run-session >/dev/null; then
        echo "  skipped: python3-pyatspi or dbus-run-session not installed"
        return 77
    fi
    start_session_bus || return 1
    local -x DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    DBUS_SESSION_BUS_ADDRESS="$(cat "$runs/bus")"
    local status=0
    # The accessibility bus runs before the program starts, which looks for it only then.
    "$python" "$here/atspi_check.py" ready
    case $? in
    0) "$1" "$python" || status=1 ;;
    2) echo "  skipped: no accessibility bus (at-spi2-core)"; status=77 ;;
    *) status=1 ;;
    esac
    stop_app
    stop_session_bus
    return "$status"
}

# Listens, in the background, for the focus to come back to the field named, and with "window"
# for the window to be activated again; heard_back waits for what it heard.
back_listener=""
listen_back() {
    listen "$work/back" back "$app_pid" "$@"
    back_listener=$!
    wait_until 10 grep -qs listening "$work/back" || fail "the listener did not start"
}
heard_back() {
    wait "$back_listener" || fail "$(grep -v listening "$work/back")"
}

# Runs a check again where the AT-SPI library itself aborted (a signal, not a finding): on a
# loaded machine it can fail to connect to the accessibility bus.
ask() {
    local status
    for _ in 1 2; do
        "${check[@]}" "$@"
        status=$?
        [ "$status" -lt 128 ] && return "$status"
        sleep 1
    done
    return "$status"
}

# A listening check in the background, its output in the file given; started again, as ask
# does, where the library aborted before it was listening.
listen() {
    local out=$1
    shift
    (
        for _ in 1 2; do
            "${check[@]}" "$@" >"$out"
            status=$?
            [ "$status" -lt 128 ] || grep -qs listening "$out" && exit "$status"
            sleep 1
        done
        exit "$status"
    ) &
}

screen_reader_steps() {
    local check=("$1" "$here/atspi_check.py")
    start_app "$sample" || return 1
    wait_until 10 title_is "Teabrew - sample-settings.csv" || fail "the sample was not imported" ||
        return 1
    sleep 0.3
    # From the first water temperature two rows down, and on to the soaking time.
    xdotool key Down Down Tab
    ask table "$app_pid" 12 2 1 || return 1
    # Settings row 2 is row 7 of the file, as the cells, Ctrl+G and the status line count.
    ask headers "$app_pid" "第 7 列" 6 順序 名稱 || return 1
    listen "$work/heard" announced "$app_pid" "$work/out/said.csv"
    local listener=$!
    wait_until 10 grep -qs listening "$work/heard" || fail "the listener did not start" || return 1
    # Once the dialog closes the window has the focus again and says where it is, whether it took
    # the focus itself (no window manager) or openbox gave it back.
    listen_back "第 7 列第 2 格，浸泡時間" window || return 1
    xdotool key --clearmodifiers ctrl+shift+s
    answer_dialog "Save As" "$work/out/said.csv" || return 1
    wait "$listener" || fail "$(grep -v listening "$work/heard")" || return 1
    heard_back || return 1
    # Saved there again: the dialog asks whether to replace the file, in a window of its own.
    wait_until 10 test -s "$work/out/said.csv" || fail "the export was not written" || return 1
    listen_back "第 7 列第 2 格，浸泡時間" window || return 1
    xdotool key --clearmodifiers ctrl+shift+s
    answer_replace "Save As" "$work/out/said.csv" || return 1
    heard_back || return 1
    # The water temperature beside it, out of range: Export is refused.
    xdotool key shift+Tab
    xdotool type --delay 10 120
    xdotool key --clearmodifiers ctrl+s
    ask prompt "$app_pid" 輸入錯誤 請確認所有欄位輸入正確後再匯出 確定 || return 1
    listen_back "第 7 列第 1 格，注水溫度" || return 1
    xdotool key Escape
    heard_back || return 1
    xdotool key --clearmodifiers ctrl+o
    ask prompt "$app_pid" 有尚未匯出的修改，要放棄並匯入其他檔案嗎？ "1 項變更，共 1 列" 取消 ||
        return 1
    xdotool key Escape
    sleep 0.3
    xdotool key --clearmodifiers ctrl+q
    ask prompt "$app_pid" 有尚未匯出的修改，要放棄並關閉嗎？ "1 項變更，共 1 列" 取消 || return 1
    xdotool key Escape
    sleep 0.3
    stop_app
    # Every field's text queries, on words, marks, spaces, ideographs and an empty name.
    {
        printf 'h\r\n1,2,3\r\n\"Alishan High Oolong, 2026\",,東方美人 特級\r\n'
        printf ',a,b,c,d,e,f,g,h\r\n95,180,500,60,20,60,20,x y\r\n90,600,1200,200,100,200,100,6\r\nf'
    } >"$runs/texts.csv"
    start_app || return 1
    listen_back "第 5 列第 1 格，注水溫度" window || return 1
    xdotool key --clearmodifiers ctrl+o
    answer_dialog Open "$runs/texts.csv" || return 1
    wait_until 10 title_is "Teabrew - texts.csv" || fail "the file was not imported" || return 1
    heard_back || return 1
    ask texts "$app_pid" || return 1
    # The file changes on disk under an edit: the bar says so and leaves the keyboard in the
    # cell; its key takes the keyboard to Merge, and Return merges.
    xdotool type --delay 10 93
    xdotool key Down
    sed -e 's/^90,600,/90,601,/' "$runs/texts.csv" >"$runs/texts.tmp"
    mv "$runs/texts.tmp" "$runs/texts.csv"
    ask bar "$app_pid" 檔案已在磁碟上變更 合併 "第 6 列第 1 格，注水溫度" || return 1
    xdotool key --clearmodifiers ctrl+shift+m
    ask bar "$app_pid" 檔案已在磁碟上變更 合併 合併 || return 1
    listen_back "第 6 列第 1 格，注水溫度" || return 1
    xdotool key Return
    heard_back || return 1
}

passed=0 failed=0
all_scenarios="window import_edit_export refused_export language_toggle export_while_typing
    import_over_a_focused_editor keyboard_only export_before_import paste_routes focus_comes_back
    start_with_file rows_by_keyboard review_revert_export kill_and_restore external_edit_merge
    dark_theme spreadsheet_keys screen_reader screen_reader_openbox tab_order out_of_view_cells
    from_spreadsheet save_in_place redo_keys bars_give_the_cell_back"
# TEABREW_SCENARIOS picks some by name, as when one is being mended.
for scenario in ${TEABREW_SCENARIOS:-$all_scenarios}; do
    if "scenario_$scenario"; then
        echo "PASS $scenario"
        passed=$((passed + 1))
    elif [ $? -eq 77 ]; then
        echo "SKIP $scenario"
    else
        echo "FAIL $scenario"
        [ -s "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log"
        failed=$((failed + 1))
    fi
    stop_app
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
