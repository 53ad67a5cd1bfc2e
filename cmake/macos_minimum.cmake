# The oldest macOS a build runs on is the oldest its Qt runs on: Qt 6.2 to 6.4 run on 10.15,
# 6.5 to 6.7 need 11, 6.8 and 6.9 need 12, and 6.10 on need 13.
function(teabrew_macos_minimum qt_version out_var)
    if(qt_version VERSION_LESS 6.2)
        message(FATAL_ERROR "Teabrew needs Qt 6.2 or newer, found ${qt_version}")
    elseif(qt_version VERSION_LESS 6.5)
        set(minimum 10.15)
    elseif(qt_version VERSION_LESS 6.8)
        set(minimum 11.0)
    elseif(qt_version VERSION_LESS 6.10)
        set(minimum 12.0)
    else()
        set(minimum 13.0)
    endif()
    set(${out_var} ${minimum} PARENT_SCOPE)
endfunction()

# Holds the table against the Qt releases it names, on every platform, so that a wrong table
# stops the configure step wherever it runs.
function(teabrew_check_macos_minimum_table)
    foreach(pair 6.2.0=10.15 6.4.3=10.15 6.5.0=11.0 6.7.3=11.0 6.8.0=12.0 6.9.1=12.0
                 6.10.0=13.0 6.11.2=13.0)
        string(REPLACE "=" ";" parts ${pair})
        list(GET parts 0 qt)
        list(GET parts 1 expected)
        teabrew_macos_minimum(${qt} found)
        if(NOT found VERSION_EQUAL expected)
            message(FATAL_ERROR "macOS minimum for Qt ${qt} is ${found}, expected ${expected}")
        endif()
    endforeach()
endfunction()
