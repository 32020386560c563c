# Read by cpack for each package it makes. Only the source package's
# configuration lists the folders to copy whole: that one is refused, since
# the source release holds the tracked files alone.
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "The source release is made by scripts/source-release.sh "
                      "(or `cmake --build BUILD --target dist`): the tracked files of a commit, "
                      "in cavewright-VERSION.tar.gz")
endif()
