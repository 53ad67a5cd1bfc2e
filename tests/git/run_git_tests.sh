#!/usr/bin/env bash
# Settings files in git, as docs/git.md sets them up, in temporary
# repositories: the diff driver, the textconv, CR LF kept through a clone, and the pre-commit
# hooks of this repository. Usage: run_git_tests.sh TEABREW SOURCE_ROOT
set -euo pipefail
teabrew="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source_root="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The hooks and the git config name the program as it is installed.
mkdir -p "$work/bin"
ln -s "$teabrew" "$work/bin/teabrew"
export PATH="$work/bin:$PATH"
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 PRE_COMMIT_HOME="$work/pre-commit"
mkdir -p "$HOME"
git config --global user.name "Teabrew tests"
git config --global user.email "tests@example.invalid"
git config --global init.defaultBranch main
git config --global protocol.file.allow always

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "PASS: $*"; }
# Expects the text (a fixed string) in the file.
expect_in() {
    if grep -qF -- "$2" "$3"; then pass "$1"; else
        fail "$1: no \"$2\" in:"
        cat "$3" >&2
    fi
}

settings() { # header, teas, title, one row per argument, footer; CR LF throughout
    printf 'Teabrew,v1\r\n1,2\r\nOolong,Sencha\r\n,T1,T2,T3,T4,T5,T6,T7,T8\r\n'
    for row in "$@"; do printf '%s\r\n' "$row"; done
    printf 'end'
}

repo="$work/repo"
mkdir -p "$repo" && cd "$repo"
git init -q
printf '* text=auto\n*.csv diff=teabrew -text\n' >.gitattributes
git config diff.teabrew.command "teabrew diff --git"
settings "85,100,300,25,25,25,25,Oolong" "90,120,500,30,30,30,30,Sencha" >brew.csv
git add .gitattributes brew.csv
git commit -qm "first"
first="$(git rev-parse HEAD)"

# The diff driver: a cell that now breaks its rule, named with the rule.
settings "85,100,300,25,25,25,25,Oolong" "200,120,500,30,30,30,30,Sencha" >brew.csv
git diff >"$work/diff.txt"
expect_in "diff driver names the cell and the rule" "row 6 (Water temperature): 90 -> 200, fails 80-99" "$work/diff.txt"
expect_in "diff driver names the file" "brew.csv" "$work/diff.txt"
git commit -qam "second"
second="$(git rev-parse HEAD)"
git log -p --ext-diff >"$work/log.txt"
expect_in "git log -p --ext-diff shows the change" "90 -> 200" "$work/log.txt"

# A canonical-only change is no change to the diff driver.
settings "85,100,300,25,25,25,25,Oolong" "200.0e0,120,500,30,30,30,30,Sencha" >brew.csv
if git diff --exit-code >"$work/diff2.txt" 2>&1 || [ ! -s "$work/diff2.txt" ] ||
    ! grep -q "Water temperature" "$work/diff2.txt"; then
    pass "a number written otherwise is not a changed cell"
else
    fail "a number written otherwise shows as a change:"
    cat "$work/diff2.txt" >&2
fi
git checkout -q brew.csv

# A rename hands the driver nine arguments: git shows it with its header, and goes on.
git mv brew.csv renamed.csv
git commit -qm "renamed"
if git show --ext-diff -M HEAD >"$work/rename.txt" 2>&1; then
    expect_in "a rename shows git's header" "rename to renamed.csv" "$work/rename.txt"
    expect_in "a rename names both paths" "diff --git a/brew.csv b/renamed.csv" "$work/rename.txt"
else
    fail "git show of a rename stopped:"
    cat "$work/rename.txt" >&2
fi
settings "85,100,300,25,25,25,25,Oolong" "201,120,500,30,30,30,30,Sencha" >renamed.csv
git mv renamed.csv brew.csv
git commit -qam "renamed back, changed"
git log -p --ext-diff -M -1 >"$work/rename2.txt" 2>&1 || fail "git log -p of a rename with a change stopped"
expect_in "a rename with a change shows the change" "200 -> 201" "$work/rename2.txt"

# *.csv catches other CSV files: their change shows as lines after the finding.
printf '1,cake,3\r\n2,cake,4\r\n' >prices.csv
git add prices.csv && git commit -qm "prices"
printf '1,cake,3\r\n2,cake,5\r\n' >prices.csv
git diff >"$work/prices.txt" 2>&1 || fail "git diff of a CSV that is no settings file stopped"
expect_in "a CSV that is no settings file shows its finding" "a/prices.csv: The file needs at least 5 rows" "$work/prices.txt"
expect_in "a CSV that is no settings file shows the old line" "-2,cake,4" "$work/prices.txt"
expect_in "a CSV that is no settings file shows the new line" "+2,cake,5" "$work/prices.txt"
git commit -qam "dearer"

# The textconv instead of the driver: one line per cell, also for failing values.
git config --unset diff.teabrew.command
git config diff.teabrew.textconv "teabrew show"
git diff "$first" "$second" >"$work/textconv.txt"
expect_in "textconv shows the old cell" "-row 6 · Water temperature · 90" "$work/textconv.txt"
expect_in "textconv shows the new cell" "+row 6 · Water temperature · 200" "$work/textconv.txt"
git diff HEAD~1 HEAD -- prices.csv >"$work/textconv2.txt"
expect_in "textconv shows a CSV that is no settings file by its lines" "+2,cake,5" "$work/textconv2.txt"
if grep -q "^[-+].*rows but has" "$work/textconv2.txt"; then
    fail "textconv shows its finding as a changed line:"
    cat "$work/textconv2.txt" >&2
else
    pass "textconv shows no finding as a changed line"
fi

# -text keeps CR LF through a clone despite text=auto, so a fresh clone passes check.
git clone -q "$repo" "$work/clone"
if teabrew check "$work/clone/brew.csv" >"$work/check.txt" 2>&1 || [ $? -eq 1 ]; then
    if grep -q "too-few-rows\|at least 5 rows" "$work/check.txt"; then
        fail "the clone lost its CR LF:"
        cat "$work/check.txt" >&2
    else
        pass "a clone keeps CR LF"
    fi
else
    fail "check of the clone could not run"
fi
cmp -s "$repo/brew.csv" "$work/clone/brew.csv" && pass "the clone is byte for byte" ||
    fail "the clone differs from the committed file"

# The merge driver: two branches change different cells of the same row (and one adds a row
# above it), which git's line merge stops on; the driver merges them cell by cell.
merging="$work/merging"
mkdir -p "$merging" && cd "$merging"
git init -q
printf '*.csv merge=teabrew -text\n' >.gitattributes
git config merge.teabrew.driver "teabrew merge --git %O %A %B %P"
settings "85,100,300,25,25,25,25,Oolong" "90,120,500,30,30,30,30,Sencha" >brew.csv
git add .gitattributes brew.csv
git commit -qm "base"
git checkout -qb water
settings "85,100,300,25,25,25,25,Oolong" "90,120,800,30,30,30,30,Sencha" >brew.csv
git commit -qam "more water"
git checkout -q main
settings "86,100,300,25,25,25,25,Oolong" "95,120,500,30,30,30,30,Sencha" "88,60,300,10,10,10,10,Puer" >brew.csv
git commit -qam "warmer, and a row"
if git merge -q --no-edit water >"$work/merge.txt" 2>&1; then
    settings "86,100,300,25,25,25,25,Oolong" "95,120,800,30,30,30,30,Sencha" "88,60,300,10,10,10,10,Puer" >"$work/expected.csv"
    cmp -s brew.csv "$work/expected.csv" && pass "the merge driver merges two branches' cells of one row" ||
        { fail "the merge driver's result differs:"; cat brew.csv >&2; }
else
    fail "the merge driver stopped on cells of one row:"
    cat "$work/merge.txt" >&2
fi
# Both branches change one cell otherwise: a conflict, named with its place, ours kept.
git checkout -qb other HEAD~1
settings "85,100,300,25,25,25,25,Oolong" "90,120,900,30,30,30,30,Sencha" >brew.csv
git commit -qam "much more water"
git checkout -q water
if git merge -q --no-edit other >"$work/conflict.txt" 2>&1; then
    fail "a cell both branches changed merged without a conflict"
else
    expect_in "the merge driver names the conflict" "brew.csv:6:8: conflict: ours 800, theirs 900, base 500" "$work/conflict.txt"
    git merge --abort
fi
cd "$repo"

# The CI job of docs/git.md, run as the script it shows: against the merge base, a deleted CSV, a name with
# a space, a base branch that moved on, and a repository with no CSV at all.
ci_script="$work/ci.sh"
awk '/^# \.github\/workflows\/settings\.yml/ { inJob = 1 }
     inJob && /^[- ] run: \|/ { inRun = 1; next }
     inRun && /^```/ { exit }
     inRun { sub(/^    /, ""); print }' "$source_root/docs/git.md" >"$ci_script"
if ! grep -q "teabrew check" "$ci_script"; then
    fail "the CI job of docs/git.md has no script to run"
fi
run_ci() { # the job in the current repository, against main; its output in $work/ci.txt
    RUNNER_TEMP="$work/runner" BASE=main bash "$ci_script" >"$work/ci.txt" 2>&1
}
mkdir -p "$work/runner"
ci="$work/ci-repo"
mkdir -p "$ci" && cd "$ci"
git init -q
printf '*.csv diff=teabrew -text\n' >.gitattributes
settings "85,100,300,25,25,25,25,Oolong" >good.csv
settings "200,100,300,25,25,25,25,Oolong" >old-bad.csv
settings "85,100,300,25,25,25,25,Oolong" >gone.csv
settings "85,100,300,25,25,25,25,Oolong" >"my teas.csv"
git add . && git commit -qm base
git checkout -qb feature
git rm -q gone.csv
settings "86,100,300,25,25,25,25,Oolong" >"my teas.csv"
git commit -qam "feature"
# The base branch mends the old failing value after the branch left it.
git checkout -q main
settings "85,100,300,25,25,25,25,Oolong" >old-bad.csv
git commit -qam "mend"
git checkout -q feature
if run_ci; then pass "the CI job passes a change that adds no finding"; else
    fail "the CI job failed a change that adds no finding:"
    cat "$work/ci.txt" >&2
fi
settings "79,100,300,25,25,25,25,Oolong" >"my teas.csv"
git commit -qam "too cold"
if run_ci; then fail "the CI job passed a new failing value"; else
    expect_in "the CI job annotates the new finding" "::error file=my teas.csv,line=5,col=1::" "$work/ci.txt"
fi
git reset -q --hard HEAD~1
settings "79,100,300,25,25,25,25,Oolong" >added.csv
git add added.csv && git commit -qm "an added file"
if run_ci; then fail "the CI job passed an added file's failing value"; else
    expect_in "the CI job checks an added file whole" "::error file=added.csv,line=5,col=1::" "$work/ci.txt"
    if grep -q "warning" "$work/ci.txt"; then fail "an added file's empty base is warned of:"; cat "$work/ci.txt" >&2; fi
fi
none="$work/no-csv"
mkdir -p "$none" && cd "$none"
git init -q
echo notes >notes.txt && git add . && git commit -qm base
git checkout -qb feature
echo more >>notes.txt && git commit -qam more
if run_ci; then pass "the CI job passes a repository with no CSV"; else
    fail "the CI job failed a repository with no CSV:"
    cat "$work/ci.txt" >&2
fi

# The hooks of .pre-commit-hooks.yaml, tried from this source tree.
if command -v pre-commit >/dev/null 2>&1 && [ -d "$source_root/.git" -o -f "$source_root/.git" ]; then
    hooks="$work/hooks"
    mkdir -p "$hooks" && cd "$hooks"
    git init -q
    settings "85,100,300,25,25,25,25,Oolong" >good.csv
    settings "79,100,300,25,25,25,25,Oolong" >bad.csv
    printf 'Teabrew,v1\r\n1\r\nOolong\r\nt\r\n85,100,300,25,25,25,25,"x"\r\nend\r\n' >loose.csv
    git add good.csv bad.csv loose.csv
    if pre-commit try-repo "$source_root" teabrew-check --files good.csv >"$work/pc1.txt" 2>&1; then
        pass "teabrew-check passes a good file"
    else
        fail "teabrew-check refused a good file:"
        cat "$work/pc1.txt" >&2
    fi
    if pre-commit try-repo "$source_root" teabrew-check --files bad.csv >"$work/pc2.txt" 2>&1; then
        fail "teabrew-check passed a failing value"
    else
        expect_in "teabrew-check names the finding" "bad.csv:5:1:" "$work/pc2.txt"
    fi
    if pre-commit try-repo "$source_root" teabrew-normalize --files loose.csv >"$work/pc3.txt" 2>&1; then
        fail "teabrew-normalize left a file that is not canonical"
    else
        teabrew normalize --check loose.csv >/dev/null && pass "teabrew-normalize rewrote the file" ||
            fail "teabrew-normalize did not rewrite the file"
    fi
else
    echo "SKIP: pre-commit, or this source tree's git repository, is missing"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures git checks failed" >&2
    exit 1
fi
echo "all git checks passed"
