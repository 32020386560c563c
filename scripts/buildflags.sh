# Sourced by the scripts that build the game as a distribution would: sets
# the array `hardened` to CMake arguments carrying the compiler and linker
# flags Debian builds its packages with (dpkg-buildflags, every hardening
# feature on: stack protector, _FORTIFY_SOURCE, format checks, full RELRO and
# immediate binding; the compiler makes PIE by default), with the stack clash
# protection and the control-flow protection that Debian 12's dpkg-buildflags
# lacks (where the compiler knows them). The distribution's optimisation
# level (-O2) stays: a Release build adds only -DNDEBUG after these flags,
# not its own -O3.
# Run from the source folder: the flags map it to "." in debugging data.
export DEB_BUILD_MAINT_OPTIONS="${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}"
cw_cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
for cw_flag in -fstack-clash-protection -fcf-protection; do
  case " $cw_cxxflags " in
    *" $cw_flag "*) ;;
    *) echo 'int cw;' | "${CXX:-c++}" "$cw_flag" -Werror -x c++ -c -o /dev/null - 2>/dev/null && cw_cxxflags+=" $cw_flag" ;;
  esac
done
hardened=(
  "-DCMAKE_CXX_FLAGS=$cw_cxxflags"
  "-DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG"
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
)
unset cw_cxxflags cw_flag
