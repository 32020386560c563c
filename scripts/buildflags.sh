# Sourced by the scripts that build the game as a distribution would: sets
# the array `hardened` to CMake arguments carrying the compiler and linker
# flags Debian builds its packages with (dpkg-buildflags, every hardening
# feature on: stack protector, _FORTIFY_SOURCE, format checks, full RELRO and
# immediate binding; the compiler makes PIE by default). A Release build adds
# its own -O3 -DNDEBUG after them, so they win over the -O2 here.
# Run from the source folder: the flags map it to "." in debugging data.
export DEB_BUILD_MAINT_OPTIONS="${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}"
hardened=(
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
)
