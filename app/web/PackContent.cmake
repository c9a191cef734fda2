# The content the phone page packs into game.data: content/ as it is, but each font face cut to the
# characters of glyphs.txt, without hinting (the glyphs are rasterised as distance fields, which
# never read it) and with only the kerning of the layout features. Outlines, metrics and kerning of
# the kept characters are the full face's (tests/web/web_font_test.cpp checks that), for about a
# fifth of the bytes.
#   cmake -DPYFTSUBSET=<pyftsubset> -DCONTENT=<content/> -DGLYPHS=<glyphs.txt> -DOUT=<dir> -P PackContent.cmake
file(REMOVE_RECURSE ${OUT})
file(GLOB_RECURSE files RELATIVE ${CONTENT} ${CONTENT}/*)
foreach(name ${files})
  get_filename_component(dir ${OUT}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(name MATCHES "\\.ttf$")
    execute_process(
      COMMAND ${PYFTSUBSET} ${CONTENT}/${name} --unicodes-file=${GLYPHS} --no-hinting --layout-features=kern
              --drop-tables+=FFTM --output-file=${OUT}/${name}
      RESULT_VARIABLE failed ERROR_VARIABLE errors)
    if(failed)
      message(FATAL_ERROR "PackContent: cutting ${name} to the page's characters failed: ${errors}")
    endif()
  else()
    file(COPY ${CONTENT}/${name} DESTINATION ${dir})
  endif()
endforeach()
