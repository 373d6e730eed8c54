# Hardening of optimised builds for Linux, the flags Debian builds its own packages with:
# fortified libc calls (checked buffer sizes; they need optimisation, hence optimised builds only),
# the stack protector for functions with arrays or address-taken locals, position-independent
# executables (address space layout randomisation) and full RELRO (the relocations, the GOT
# included, read-only once the program starts; -z now resolves every symbol at start for that).
#
# Everything here is ELF- and glibc-specific, so other targets (a mingw build for Windows, for
# instance) get none of it. Sanitizer and fuzzing builds get none either: the sanitizers check
# memory themselves and intercept the libc calls that fortification would replace.
option(VELDRANO_HARDENING "Harden optimised Linux builds (fortify, stack protector, PIE, RELRO)"
       ON)

if(VELDRANO_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT VELDRANO_SANITIZE
   AND NOT VELDRANO_FUZZ)
  set(veldrano_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # -U first: some toolchains define _FORTIFY_SOURCE already, and a second -D would warn.
  add_compile_options("$<${veldrano_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      "$<${veldrano_optimised}:-fstack-protector-strong>")
  add_link_options("$<${veldrano_optimised}:-Wl,-z,relro,-z,now>")

  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE veldrano_pie_message LANGUAGES C CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    # -fPIE/-fPIC for the code and -pie for the executables (policy CMP0083, NEW since 3.14).
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # The project's libraries are compiled as -fPIC but only ever linked into executables, where
    # nothing can interpose their functions: let the compiler inline and call them directly.
    add_compile_options("$<${veldrano_optimised}:-fno-semantic-interposition>")
  else()
    message(WARNING "The linker makes no position-independent executables: ${veldrano_pie_message}")
  endif()
endif()
