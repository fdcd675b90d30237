# SPDX-License-Identifier: GPL-3.0-or-later
# The program's one version, from the git tag: "1.2.0" on the tag v1.2.0, "1.2.0+5.g1a2b3c4" five
# commits after it, "1.0.0~37.g1a2b3c4" (before 1.0.0, in Debian's order too) in a history with no
# release tag yet, and the project's own VERSION in a tree without git (a source archive).
#
# Included by the top CMakeLists.txt for veltrane_version_of(); run as a script on every build
# (cmake -P) to write the version's source and text, each only when it changed, so that a commit
# recompiles one file and nothing at all is rebuilt while HEAD stays.

# The version for what `git describe --tags --long --match v[0-9]*` said (empty when it found no
# tag), the commits in the history and HEAD's short hash (both empty without git).
function(veltrane_version_from describe count hash fallback out)
    if(describe MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)-g([0-9a-f]+)$")
        if(CMAKE_MATCH_2 EQUAL 0)
            set(version ${CMAKE_MATCH_1})
        else()
            set(version "${CMAKE_MATCH_1}+${CMAKE_MATCH_2}.g${CMAKE_MATCH_3}")
        endif()
    elseif(count MATCHES "^[0-9]+$" AND hash MATCHES "^[0-9a-f]+$")
        set(version "${fallback}~${count}.g${hash}")
    else()
        set(version ${fallback})
    endif()
    set(${out} ${version} PARENT_SCOPE)
endfunction()

# What git says of the tree at `source`; empty texts where it says nothing (no git, no tag).
function(veltrane_git_facts source describe_out count_out hash_out)
    set(describe "")
    set(count "")
    set(hash "")
    find_program(VELTRANE_GIT git)
    if(VELTRANE_GIT AND EXISTS ${source}/.git)
        execute_process(COMMAND ${VELTRANE_GIT} describe --tags --long --abbrev=7 --match "v[0-9]*"
                        WORKING_DIRECTORY ${source} OUTPUT_VARIABLE describe ERROR_QUIET
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${VELTRANE_GIT} rev-list --count HEAD WORKING_DIRECTORY ${source}
                        OUTPUT_VARIABLE count ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${VELTRANE_GIT} rev-parse --short=7 HEAD WORKING_DIRECTORY ${source}
                        OUTPUT_VARIABLE hash ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    set(${describe_out} "${describe}" PARENT_SCOPE)
    set(${count_out} "${count}" PARENT_SCOPE)
    set(${hash_out} "${hash}" PARENT_SCOPE)
endfunction()

function(veltrane_version_of source fallback out)
    veltrane_git_facts(${source} describe count hash)
    veltrane_version_from("${describe}" "${count}" "${hash}" ${fallback} version)
    set(${out} ${version} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
    if(DEFINED VELTRANE_DESCRIBE)
        # For the test of the rule: the version for given facts, on standard output.
        veltrane_version_from("${VELTRANE_DESCRIBE}" "${VELTRANE_COUNT}" "${VELTRANE_HASH}" ${VELTRANE_FALLBACK}
                              version)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
    else()
        # VELTRANE_SOURCE_DIR, VELTRANE_FALLBACK, VELTRANE_TEMPLATE (the source's template),
        # VELTRANE_SOURCE_OUT and VELTRANE_TEXT_OUT (the version alone, for cpack).
        veltrane_version_of(${VELTRANE_SOURCE_DIR} ${VELTRANE_FALLBACK} VELTRANE_VERSION_TEXT)
        configure_file(${VELTRANE_TEMPLATE} ${VELTRANE_SOURCE_OUT} @ONLY)
        file(CONFIGURE OUTPUT ${VELTRANE_TEXT_OUT} CONTENT "@VELTRANE_VERSION_TEXT@\n" @ONLY)
    endif()
endif()
