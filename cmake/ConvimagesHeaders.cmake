# Publishes a library's folder to the targets that link it, included as "name/file.h": through an
# include folder of the build tree that holds nothing but a link, `name`, to that folder. A target
# thus reaches the headers of the libraries it links and of no other folder of the source tree:
# a frame source that includes a converter's header, or the other way round, fails to build.
#
#   convimages_publish_headers(target name)   # from the CMakeLists.txt of the folder published
function(convimages_publish_headers target name)
  set(folder ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${folder}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${folder})
endfunction()
