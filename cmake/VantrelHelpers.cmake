# Shared build rules. Each source folder is one static library whose sources
# are the folder's own .cpp/.h files (CONFIGURE_DEPENDS keeps the glob fresh).

include(GoogleTest OPTIONAL)

set(VANTREL_WARNINGS -Wall -Wextra)
# The platform library's Windows definitions, given to every target so that the
# precompiled headers, built with them, match every source that reuses them.
set(VANTREL_WIN32_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# Tests are checked, never timed: -Og compiles their GoogleTest-heavy sources
# about half as fast as the product's -O3 (and faster than -O0, which emits more).
set(VANTREL_TEST_OPTIMIZATION $<$<NOT:$<CONFIG:Debug>>:-Og>)

function(vantrel_set_common target)
  target_compile_options(${target} PRIVATE ${VANTREL_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE ${VANTREL_WIN32_DEFINITIONS})
  endif()
endfunction()

# Qt Test names each test program's own folders in two macros, which would make
# a shared precompiled header invalid for every program but one; nothing here
# looks test data up through them, so every Qt test sees the same values.
set(VANTREL_QT_TEST_FOLDERS
    -UQT_TESTCASE_BUILDDIR "-DQT_TESTCASE_BUILDDIR=\"${PROJECT_BINARY_DIR}\""
    -UQT_TESTCASE_SOURCEDIR "-DQT_TESTCASE_SOURCEDIR=\"${PROJECT_SOURCE_DIR}\"")

# One precompiled header shared by the Qt-free libraries (the standard library
# and JSON), and one for the Qt-free tests.
function(vantrel_setup_std_pch)
  if(TARGET vantrel_std_pch)
    return()
  endif()
  add_library(vantrel_std_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(vantrel_std_pch PUBLIC nlohmann_json::nlohmann_json)
  vantrel_set_common(vantrel_std_pch)
  target_precompile_headers(vantrel_std_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/std_pch.h)
  if(VANTREL_BUILD_TESTS)
    add_library(vantrel_std_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(vantrel_std_test_pch PUBLIC nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
    vantrel_set_common(vantrel_std_test_pch)
    target_compile_options(vantrel_std_test_pch PRIVATE ${VANTREL_TEST_OPTIMIZATION})
    target_precompile_headers(vantrel_std_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/std_test_pch.h)
  endif()
endfunction()

# One precompiled header shared by every Qt library, and one for the Qt tests.
function(vantrel_setup_qt_pch)
  if(TARGET vantrel_qt_pch)
    return()
  endif()
  add_library(vantrel_qt_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(vantrel_qt_pch PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
  vantrel_set_common(vantrel_qt_pch)
  target_precompile_headers(vantrel_qt_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/qt_pch.h)
  if(VANTREL_BUILD_TESTS)
    add_library(vantrel_qt_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(vantrel_qt_test_pch PUBLIC Qt6::Test Qt6::Widgets Qt6::Gui Qt6::Core GTest::gtest GTest::gmock)
    vantrel_set_common(vantrel_qt_test_pch)
    target_compile_options(vantrel_qt_test_pch PRIVATE ${VANTREL_TEST_OPTIMIZATION} ${VANTREL_QT_TEST_FOLDERS})
    target_precompile_headers(vantrel_qt_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/qt_test_pch.h)
    # Qt Test's header reads QT_NETWORK_LIB, so tests that link Qt Network
    # need a header compiled with it or the compiler refuses the shared one.
    if(TARGET Qt6::Network)
      add_library(vantrel_qt_network_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
      target_link_libraries(vantrel_qt_network_test_pch PUBLIC vantrel_qt_test_pch Qt6::Network)
      vantrel_set_common(vantrel_qt_network_test_pch)
      target_compile_options(vantrel_qt_network_test_pch PRIVATE ${VANTREL_TEST_OPTIMIZATION} ${VANTREL_QT_TEST_FOLDERS})
      target_precompile_headers(vantrel_qt_network_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/qt_test_pch.h)
    endif()
  endif()
endfunction()

# Sets <out> to TRUE when any of the libraries, directly or through the
# libraries they link, is Qt Network.
function(vantrel_links_qt_network out)
  set(pending ${ARGN})
  set(seen)
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      set(lib ${aliased})
    endif()
    if(lib STREQUAL "Qt6::Network" OR lib STREQUAL "Qt6::NetworkPrivate")
      set(found TRUE)
    endif()
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A static Qt (the Windows build) links only the plugins a program imports:
# the Windows and offscreen platforms, and the image formats the product reads
# (PNG is built into Qt; WebP where the static Qt has it).
function(vantrel_import_qt_plugins target)
  if(NOT TARGET Qt6::QWindowsIntegrationPlugin)
    return()  # a shared Qt loads its plugins at run time
  endif()
  set(image_formats)
  foreach(plugin Qt6::QWebpPlugin Qt6::QJpegPlugin Qt6::QICOPlugin)
    if(TARGET ${plugin})
      list(APPEND image_formats ${plugin})
    endif()
  endforeach()
  qt_import_plugins(${target}
    INCLUDE_BY_TYPE platforms Qt6::QWindowsIntegrationPlugin Qt6::QOffscreenIntegrationPlugin
    INCLUDE_BY_TYPE imageformats ${image_formats})
endfunction()

# vantrel_add_library(<target> [QT] [RECURSE] [SOURCES files...] [EXCLUDE regex...] [LINK libs...])
#   Without SOURCES, takes every .cpp/.h of the current folder (and below with RECURSE).
#   QT: links Qt Core/Gui/Widgets, runs moc, reuses the shared precompiled header.
function(vantrel_add_library target)
  cmake_parse_arguments(A "QT;RECURSE" "" "SOURCES;EXCLUDE;LINK" ${ARGN})
  if(A_QT AND NOT VANTREL_WITH_QT)
    return()  # a tree without Qt (the Windows cross build) leaves Qt libraries out
  endif()
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  elseif(A_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(rx IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  add_library(${target} STATIC ${srcs})
  vantrel_set_common(${target})
  target_link_libraries(${target} PUBLIC ${A_LINK})
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
    target_precompile_headers(${target} REUSE_FROM vantrel_qt_pch)
  elseif(NOT target STREQUAL "platform")
    # platform defines its own switches privately, so it parses its headers itself.
    target_precompile_headers(${target} REUSE_FROM vantrel_std_pch)
  endif()
endfunction()

# vantrel_add_test(<target> [QT [XSERVER]] [SOURCES files...] [LINK libs...] [ENV VAR=value...] [TIMEOUT s])
#   Without SOURCES, takes every .cpp of the current folder. Each test case runs
#   as its own CTest test, so the suite parallelises with ctest -j.
#   QT: a QApplication exists (offscreen) for the whole test program.
#   XSERVER: that QApplication runs on an X server the program starts (Xvfb).
function(vantrel_add_test target)
  cmake_parse_arguments(A "QT;XSERVER" "TIMEOUT" "SOURCES;LINK;ENV" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${target} ${A_SOURCES})
  vantrel_set_common(${target})
  target_compile_options(${target} PRIVATE ${VANTREL_TEST_OPTIMIZATION})
  target_link_libraries(${target} PRIVATE ${A_LINK} vantrel_testsupport GTest::gtest GTest::gmock)
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    if(A_XSERVER)
      target_link_libraries(${target} PRIVATE vantrel_x_test_main)
    else()
      target_link_libraries(${target} PRIVATE vantrel_qt_test_main)
    endif()
    target_link_libraries(${target} PRIVATE Qt6::Test Qt6::Widgets Qt6::Gui Qt6::Core)
    target_compile_options(${target} PRIVATE ${VANTREL_QT_TEST_FOLDERS})
    vantrel_links_qt_network(network ${A_LINK})
    if(network AND TARGET vantrel_qt_network_test_pch)
      target_precompile_headers(${target} REUSE_FROM vantrel_qt_network_test_pch)
    else()
      target_precompile_headers(${target} REUSE_FROM vantrel_qt_test_pch)
    endif()
    vantrel_import_qt_plugins(${target})
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
    target_precompile_headers(${target} REUSE_FROM vantrel_std_test_pch)
  endif()
  set(bin_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set(source_dir ${PROJECT_SOURCE_DIR})
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    # Wine shows the host's root folder as drive Z:.
    set(bin_dir Z:${bin_dir})
    set(source_dir Z:${source_dir})
  endif()
  set(env QT_QPA_PLATFORM=offscreen SKIP_VISUAL_TEST=1 VANTREL_BIN_DIR=${bin_dir}
      VANTREL_SOURCE_DIR=${source_dir} ${A_ENV})
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    # The offscreen platform of Qt for Windows finds no fonts of its own, and
    # the tests measure text in the platform's fallback font, which on Linux is
    # DejaVu Sans (the kit's own faces are the application's to register).
    list(APPEND env QT_QPA_FONTDIR=${VANTREL_TEST_FONT_DIR})
    # Wine keeps the host's QT_* variables from Windows programs and hands
    # WINEQT_* ones over without the WINE prefix.
    set(wine_env ${env})
    list(FILTER wine_env INCLUDE REGEX "^QT_")
    list(TRANSFORM wine_env PREPEND WINE)
    list(APPEND env ${wine_env})
  endif()
  # CTest's ENVIRONMENT property loses every entry but the first when it passes
  # through gtest_discover_tests, so the environment rides on the launcher.
  set(launcher /usr/bin/env ${env})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND launcher ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()
