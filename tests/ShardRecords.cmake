# The record of which cases the shards of a test program ran, for the two
# CTest entries around them (tests/CMakeLists.txt): a filter that chooses no
# case of any shard run is no pass, though every shard that ran nothing
# passes on its own.
#
#   cmake -DRECORDS=<folder> -DMODE=clear -P ShardRecords.cmake
#       before the shards: the records of an earlier run are removed
#   cmake -DRECORDS=<folder> -DPROGRAM=<name> -DSHARDS=<n> -DMODE=check -P ShardRecords.cmake
#       after them: fails when the shards that ran ran no case at all
#
# Each shard writes GoogleTest's JSON report into the folder
# (shard-<i>.json, GTEST_OUTPUT), whose "tests" is the number of cases it
# ran. A shard that has none did not run in this ctest run or ended
# before its report (it has failed on its own then).
cmake_minimum_required(VERSION 3.19)

if(MODE STREQUAL "clear")
  file(REMOVE_RECURSE "${RECORDS}")
  file(MAKE_DIRECTORY "${RECORDS}")
  return()
endif()

set(ran 0)
set(recorded 0)
set(unrecorded)
math(EXPR last "${SHARDS} - 1")
foreach(index RANGE ${last})
  set(report "${RECORDS}/shard-${index}.json")
  if(NOT EXISTS "${report}")
    list(APPEND unrecorded ${index})
    continue()
  endif()
  file(READ "${report}" text)
  string(JSON tests ERROR_VARIABLE error GET "${text}" tests)
  if(error)
    message(FATAL_ERROR "${PROGRAM}: the report of shard ${index} (${report}) does not read: ${error}")
  endif()
  math(EXPR ran "${ran} + ${tests}")
  math(EXPR recorded "${recorded} + 1")
endforeach()

if(recorded EQUAL 0)
  message("${PROGRAM}: no shard of ${SHARDS} left a report (none ran, or each ended before its report)")
  return()
endif()
if(ran EQUAL 0)
  set(why "")
  if(DEFINED ENV{GTEST_FILTER})
    set(why " GTEST_FILTER \"$ENV{GTEST_FILTER}\" chooses none of their cases.")
  endif()
  set(missing "")
  if(unrecorded)
    list(LENGTH unrecorded count)
    set(missing " ${count} of the ${SHARDS} shards did not run (a filter's cases go to the first shards: "
                "run them all, ctest -R '^${PROGRAM}[.]shard') or ended before their report.")
  endif()
  message(FATAL_ERROR "${PROGRAM}: the ${recorded} shard(s) that ran ran no case.${why}${missing}")
endif()
message("${PROGRAM}: ${recorded} shard(s) ran ${ran} case(s)")
