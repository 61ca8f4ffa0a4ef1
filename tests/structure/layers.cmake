# Keeps the floors of the code: a library uses only the floors below it.
#   cmake -DSOURCE_DIR=<checkout> -DLINK_GRAPH=<build>/link-graph.txt -P layers.cmake
# Two checks: the #include "…" lines of every source folder against the table
# of folders it may include, and each library's links (with everything they
# bring along) against the libraries it may link. A new folder or library
# must be added to the tables, so a wall is never left out by accident.

cmake_minimum_required(VERSION 3.21)

# folder under src/ -> folders under src/ its files may include (itself always).
set(floors
    "common:"
    "server/jet:common"
    "server/store:common,server/jet"
    "server:common,server/jet,server/store"
    "client/data:common"
    "client/ui:common,client/data"
    "client/security:common,client/data"
    "client/workspace:common,client/data,client/ui,client/security"
    # Subsystems: below them everything up to the workspace; the master-data
    # pickers are the only subsystem another subsystem may use, and the till
    # is a bill window, so the point of sale uses the bills.
    "client/masterdata:common,client/data,client/ui,client/security,client/workspace"
    "client/bills:common,client/data,client/ui,client/security,client/workspace,client/masterdata"
    "client/pos:common,client/data,client/ui,client/security,client/workspace,client/masterdata,client/bills"
    "client/reports:common,client/data,client/ui,client/security,client/workspace,client/masterdata"
    "client/accountsets:common,client/data,client/ui,client/security,client/workspace,client/masterdata"
    # The demonstration bills fill in the bill windows and the till: above the
    # subsystems, beside the shell.
    "client/demo:common,client/data,client/ui,client/security,client/workspace,client/masterdata,client/bills,client/pos"
    "client/app:common,client/data,client/ui,client/security,client/workspace,client/masterdata,client/bills,client/pos,client/reports,client/accountsets"
)

# library -> project libraries it may reach through its links; "headless"
# libraries reach neither Qt Gui nor Qt Widgets.
set(libraries
    "common:"
    "jet:common"
    "serverlib:common,jet,store"
    "store:common,jet"
    "clientdata:common"
    "clientui:common,clientdata"
    "clientsecurity:common,clientdata"
    "clientworkspace:common,clientdata,clientui,clientsecurity"
    "clientmasterdata:common,clientdata,clientui,clientsecurity,clientworkspace"
    "clientbills:common,clientdata,clientui,clientsecurity,clientworkspace,clientmasterdata"
    "clientpos:common,clientdata,clientui,clientsecurity,clientworkspace,clientmasterdata,clientbills"
    "clientreports:common,clientdata,clientui,clientsecurity,clientworkspace,clientmasterdata"
    "clientaccountsets:common,clientdata,clientui,clientsecurity,clientworkspace,clientmasterdata"
    "clientdemo:common,clientdata,clientui,clientsecurity,clientworkspace,clientmasterdata,clientbills,clientpos"
    "clientapp:common,clientdata,clientui,clientsecurity,clientworkspace,clientmasterdata,clientbills,clientpos,clientreports,clientaccountsets"
)
set(headless common jet store serverlib clientdata clientsecurity clientworkspace)

set(problems "")

# --- includes -------------------------------------------------------------
set(known_folders "")
foreach(entry IN LISTS floors)
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} folder)
    list(APPEND known_folders "${folder}")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src"
     "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
foreach(source IN LISTS sources)
    # The deepest known folder holding the file is its floor.
    set(floor "")
    foreach(folder IN LISTS known_folders)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${source}" 0 ${length} head)
        string(LENGTH "${floor}" floor_length)
        if(head STREQUAL "${folder}/" AND length GREATER floor_length)
            set(floor "${folder}")
        endif()
    endforeach()
    if(floor STREQUAL "")
        list(APPEND problems "src/${source}: its folder is in no floor of tests/structure/layers.cmake")
        continue()
    endif()
    set(allowed "${floor}")
    foreach(entry IN LISTS floors)
        string(FIND "${entry}" ":" colon)
        string(SUBSTRING "${entry}" 0 ${colon} folder)
        if(folder STREQUAL floor)
            math(EXPR start "${colon} + 1")
            string(SUBSTRING "${entry}" ${start} -1 below)
            string(REPLACE "," ";" below "${below}")
            list(APPEND allowed ${below})
        endif()
    endforeach()
    file(STRINGS "${SOURCE_DIR}/src/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "\"([^\"]+)\"")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
        get_filename_component(included_folder "${included}" DIRECTORY)
        set(ok FALSE)
        foreach(folder IN LISTS allowed)
            if(included_folder STREQUAL folder)
                set(ok TRUE)
            endif()
        endforeach()
        # A folder's own sub-folders belong to it unless they are a floor of their own.
        if(NOT ok)
            string(LENGTH "${floor}/" length)
            string(SUBSTRING "${included_folder}/" 0 ${length} head)
            if(head STREQUAL "${floor}/")
                list(FIND known_folders "${included_folder}" own)
                if(own EQUAL -1)
                    set(ok TRUE)
                endif()
            endif()
        endif()
        if(NOT ok)
            list(JOIN allowed ", " allowed_text)
            list(APPEND problems "src/${source}: includes \"${included}\", but ${floor} may use only ${allowed_text}")
        endif()
    endforeach()
endforeach()

# --- links ----------------------------------------------------------------
if(DEFINED LINK_GRAPH)
    file(STRINGS "${LINK_GRAPH}" edges)
    set(targets "")
    foreach(edge IN LISTS edges)
        string(REGEX MATCH "^(lib|ext) ([^ ]+) (.*)$" _ "${edge}")
        set(target "${CMAKE_MATCH_2}")
        string(REPLACE "," ";" links_of_${target} "${CMAKE_MATCH_3}")
        if(CMAKE_MATCH_1 STREQUAL "lib")
            list(APPEND targets "${target}")
        endif()
    endforeach()
    foreach(target IN LISTS targets)
        set(allowed "")
        set(listed FALSE)
        foreach(entry IN LISTS libraries)
            if(entry MATCHES "^${target}:(.*)$")
                set(listed TRUE)
                string(REPLACE "," ";" allowed "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        if(NOT listed)
            list(APPEND problems "library ${target} is in no floor of tests/structure/layers.cmake")
            continue()
        endif()
        # Everything the library brings along.
        set(reached "")
        set(queue ${links_of_${target}})
        while(queue)
            list(POP_FRONT queue next)
            if(next IN_LIST reached)
                continue()
            endif()
            list(APPEND reached "${next}")
            if(DEFINED links_of_${next})
                list(APPEND queue ${links_of_${next}})
            endif()
        endwhile()
        foreach(next IN LISTS reached)
            if(next IN_LIST targets AND NOT next IN_LIST allowed)
                list(JOIN allowed ", " allowed_text)
                list(APPEND problems "library ${target} links ${next}, but may use only ${allowed_text}")
            endif()
            if(target IN_LIST headless AND next MATCHES "^Qt6::(Gui|Widgets|PrintSupport)$")
                list(APPEND problems "library ${target} has no windows but links ${next}")
            endif()
        endforeach()
    endforeach()
endif()

if(problems)
    foreach(problem IN LISTS problems)
        message(NOTICE "${problem}")
    endforeach()
    list(LENGTH problems count)
    message(FATAL_ERROR "The floors of the code are broken in ${count} places (above).")
endif()
message(STATUS "floors kept")
