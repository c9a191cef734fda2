# manifest.json: the size of each file of the page, so the loading bar knows its total even when
# the server sends the files compressed.
set(entries "")
foreach(name game.js game.wasm game.data)
  file(SIZE ${DIR}/${name} size)
  list(APPEND entries "\"${name}\": ${size}")
endforeach()
list(JOIN entries ",\n  " body)
file(WRITE ${DIR}/manifest.json "{\n  ${body}\n}\n")
