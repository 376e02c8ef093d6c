# Run by cpack before the Debian package is made: Debian's own files in the
# package's doc folder (the copyright and the compressed changelog) and the
# lintian overrides, beside the tree `cmake --install` laid out.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc} ${root}/share/lintian/overrides)
file(COPY_FILE ${CPACK_QOR_DEBIAN_DIR}/copyright ${doc}/copyright)
execute_process(COMMAND gzip -9nc ${CPACK_QOR_DEBIAN_DIR}/changelog OUTPUT_FILE ${doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE ${CPACK_QOR_DEBIAN_DIR}/lintian-overrides ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME})
