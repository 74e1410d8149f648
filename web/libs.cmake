# The files of web/root are built into the program, which installs them into the web root when the
# service starts (web/install/web_root_install.h).
file(GLOB qm_web_root_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/web/root/*")
set(qm_web_root_source "${CMAKE_BINARY_DIR}/generated/web_root_files.cpp")
add_custom_command(OUTPUT "${qm_web_root_source}"
  COMMAND ${CMAKE_COMMAND} -DOUT=${qm_web_root_source} -DROOT=${PROJECT_SOURCE_DIR}/web/root
          -P ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
  DEPENDS ${qm_web_root_files} "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
  COMMENT "Embedding the web root")
target_sources(web PRIVATE "${qm_web_root_source}")

# The list of common passwords that account passwords are checked against is built in as well.
set(qm_common_passwords_source "${CMAKE_BINARY_DIR}/generated/common_passwords.cpp")
add_custom_command(OUTPUT "${qm_common_passwords_source}"
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/web/users/common_passwords.txt -DOUT=${qm_common_passwords_source}
          -DNAME=kLCommonPasswordList -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS "${PROJECT_SOURCE_DIR}/web/users/common_passwords.txt" "${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake"
  COMMENT "Embedding the common password list")
target_sources(web PRIVATE "${qm_common_passwords_source}")
