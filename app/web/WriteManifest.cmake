# After each link of the page: manifest.json (the build stamp, and the size of each big file, so the
# loading bar knows its total even when the server sends the files compressed) and sw.js (the
# offline copy, which caches exactly the files listed here under that build stamp).
#   cmake -DDIR=<the page's folder> -DSOURCE=<app/web> -P WriteManifest.cmake
set(files index.html page.css boot.js game.js game.wasm game.data app.webmanifest manifest.json)
file(GLOB icons RELATIVE ${DIR} ${DIR}/icons/*.png)
list(SORT icons)
list(APPEND files ${icons})

# The stamp: a digest of every file of the page but the two written here, and of sw.js's template.
set(digests "")
foreach(name ${files})
  if(NOT name STREQUAL "manifest.json")
    file(SHA256 ${DIR}/${name} d)
    string(APPEND digests "${name}:${d}\n")
  endif()
endforeach()
file(SHA256 ${SOURCE}/sw.js.in d)
string(APPEND digests "sw.js:${d}\n")
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 build)

set(entries "\"build\": \"${build}\"")
foreach(name game.js game.wasm game.data)
  file(SIZE ${DIR}/${name} size)
  list(APPEND entries "\"${name}\": ${size}")
endforeach()
list(JOIN entries ",\n  " body)
file(WRITE ${DIR}/manifest.json "{\n  ${body}\n}\n")

list(TRANSFORM files PREPEND "\"")
list(TRANSFORM files APPEND "\"")
list(JOIN files ", " DT_FILES)
set(DT_FILES "[${DT_FILES}]")
set(DT_BUILD ${build})
configure_file(${SOURCE}/sw.js.in ${DIR}/sw.js @ONLY)
