# Our own code builds with warnings as errors; third-party headers come in as system headers.
# GCC 12 reports array-bounds/stringop false positives inside std::vector at -O3: they stay
# warnings there so a Release build does not fail on library code paths.
function(lw_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=array-bounds -Wno-error=stringop-overflow
                                             -Wno-error=stringop-overread -Wno-error=restrict)
  endif()
endfunction()
