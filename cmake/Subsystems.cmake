# Include paths that follow the dependencies between the subsystems.
#
# Headers are included as "<subsystem>/<unit>.h". Each subsystem library gets an include root of
# its own in the build tree holding a single link, <subsystem> -> src/<subsystem>, so a target
# sees the headers of its own subsystem and of the libraries it links, and nothing else: an
# include against the direction of the dependencies does not compile.

# Sets `variable` to the include root of `subsystem`, creating it on first use.
function(veldrano_include_root variable subsystem)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${subsystem})
  if(NOT EXISTS ${root}/${subsystem})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${subsystem} ${root}/${subsystem} SYMBOLIC)
  endif()
  set(${variable} ${root} PARENT_SCOPE)
endfunction()

# Makes `target` the library of `subsystem`: it and whatever links it see "<subsystem>/...".
function(veldrano_subsystem_library target subsystem)
  veldrano_include_root(root ${subsystem})
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Sets `variable` to the platform's implementation files of the given units: UNIT_windows.cc when
# building for Windows, UNIT_posix.cc otherwise. Both files of a unit implement the same header,
# so the code that uses the unit does not know the platform.
function(veldrano_platform_sources variable)
  if(WIN32)
    set(suffix _windows.cc)
  else()
    set(suffix _posix.cc)
  endif()
  list(TRANSFORM ARGN APPEND ${suffix} OUTPUT_VARIABLE sources)
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
