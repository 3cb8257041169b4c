# The console tools start a dozen times in one job of the main program: with the C++ runtime linked
# in, a start skips loading and relocating it (about a third of a millisecond each). Only for
# programs without Qt, which brings the shared runtime, and not in the sanitizer build.
function(lw_static_runtime target)
  if(NOT LW_SANITIZE AND NOT LW_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
