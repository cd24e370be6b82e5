# The program's version and the names it gives itself, from the one version
# file at the root (VERSION: "MAJOR.MINOR.PATCH"). Included before project():
# sets TUVALEN_VERSION, its three parts and the texts of the version resource,
# which the resource script, its test and the release packages take from here.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../VERSION TUVALEN_VERSION LIMIT_COUNT 1)
if(NOT TUVALEN_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must hold MAJOR.MINOR.PATCH, not \"${TUVALEN_VERSION}\"")
endif()
set(TUVALEN_VERSION_MAJOR ${CMAKE_MATCH_1})
set(TUVALEN_VERSION_MINOR ${CMAKE_MATCH_2})
set(TUVALEN_VERSION_PATCH ${CMAKE_MATCH_3})
foreach(part IN ITEMS ${TUVALEN_VERSION_MAJOR} ${TUVALEN_VERSION_MINOR} ${TUVALEN_VERSION_PATCH})
  if(part GREATER 65535)  # a version resource holds each part in 16 bits
    message(FATAL_ERROR "VERSION: ${part} does not fit a version resource (at most 65535)")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../VERSION)

set(TUVALEN_PRODUCT_NAME "Tuvalen")
set(TUVALEN_FILE_DESCRIPTION "Tuvalen 图标包下载器")
set(TUVALEN_ORIGINAL_FILE_NAME "Tuvalen.exe")
set(TUVALEN_COMPANY_NAME "Quorvale")
set(TUVALEN_COPYRIGHT "Copyright © 2026 Quorvale")
