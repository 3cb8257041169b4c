# The console tools start a dozen times in one job of the main program: with the C++ runtime linked
# in, a start skips loading and relocating it (about a third of a millisecond each), and it loads
# only the shared libraries the program calls (not libpng and libjpeg for a tool that reads no
# PNG or JPEG). Only for programs without Qt, which brings the shared runtime, and not in the
# sanitizer build.
function(lw_static_runtime target)
  if(NOT LW_SANITIZE AND NOT LW_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed)
  endif()
endfunction()
