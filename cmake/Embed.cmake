# zvn_embed(<name> <file>)
# Makes the static library zvn_data_<name> that holds <file> byte for byte.
# Code reaches the bytes through
#   #include "embedded/<name>.h"   ->   std::string_view zvn_embedded::<name>()
set(ZVN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(zvn_embed name file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out_dir ${CMAKE_BINARY_DIR}/embedded)
  set(src ${out_dir}/${name}.cpp)
  set(hdr ${out_dir}/embedded/${name}.h)
  file(MAKE_DIRECTORY ${out_dir}/embedded)
  file(WRITE ${hdr}.tmp
    "#pragma once\n#include <string_view>\nnamespace zvn_embedded {\nstd::string_view ${name}() noexcept;\n}\n")
  file(COPY_FILE ${hdr}.tmp ${hdr} ONLY_IF_DIFFERENT)
  add_custom_command(
    OUTPUT ${src}
    COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${src} -DNAME=${name} -P ${ZVN_EMBED_SCRIPT}
    DEPENDS ${abs} ${ZVN_EMBED_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  add_library(zvn_data_${name} STATIC ${src})
  target_include_directories(zvn_data_${name} PUBLIC ${out_dir})
endfunction()
