# Shared build settings and helpers for Corvane's libraries and tests.

add_compile_options(-Wall -Wextra)
if(CORVANE_WERROR)
  add_compile_options(-Werror)
endif()

if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# corvane_library(<name> [QT] [DEPS <targets>...])
# Builds every .cpp of the calling folder into the static library corvane_<name>.
# Without QT the library may not see Qt at all: Qt's headers are not on its include
# path, so an accidental #include of a Qt header fails to compile, and linking Qt
# (directly or through a dependency) stops the configuration.
function(corvane_library name)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target corvane_${name})
  if(NOT sources)
    # A subsystem without code yet still builds a (empty) library, so links stay stable.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(CONFIGURE OUTPUT ${sources} CONTENT "// This subsystem has no sources yet.\n")
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::Network)
  else()
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    foreach(dep IN LISTS ARG_DEPS)
      if(dep MATCHES "^Qt" OR dep MATCHES "corvane_(ui|browse|fileops|compare|view|app)$")
        message(FATAL_ERROR "${target} must stay free of Qt but depends on ${dep}")
      endif()
    endforeach()
  endif()
endfunction()
