#!/usr/bin/env bash
# The package tests, one part per run, so that ctest runs the parts side by
# side once the install is done:
#   install    installs a built tree into a prefix in the build folder and
#              checks the installed layout, that every installed library
#              carries a versioned SONAME, that the package finds for each
#              component the Qt modules of its link interface and no others,
#              and that asking for a component the package does not have
#              fails, naming it (ctest's setup of the other parts);
#   consumer   builds the outside program consumer/ against the installed
#              package and runs it offscreen, with a temporary home and
#              nothing in its environment pointing back at the source or build
#              tree: no run path or resolved library leads into the build
#              tree, the ribbon showed from the installed bundle, each log got
#              its line;
#   c-host     builds and runs a host in plain C of the SDK (no C++, no Qt);
#   utilities  builds and runs a host of the utilities alone (no Qt
#              WebSockets or Network);
#   headers    compiles every installed header alone with QT_NO_KEYWORDS
#              (with clang where it is installed and the build is not
#              instrumented, else with the build's compiler), and checks that
#              each one needing C++20 says so first to a host compiled as
#              C++17.
#
# The prefix and the outside builds stay in <build dir>/package-check: the
# install copies only what changed (keeping the files' times), stale files are
# removed, and each outside build recompiles only what the changes reach, as
# a host's own build would. Each run's home, logs and temporary files are new.
#
#   package_test.sh <part> <build dir> <consumer source> <libdir>
#                            <cmake> <generator> <c++ compiler>
#                            <project version> [<extra c++ flags>
#                            [<c compiler>]]
set -euo pipefail
part=$1
shift
case $part in
    install | consumer | c-host | utilities | headers) ;;
    *) echo "package_test.sh: unknown part '$part'" >&2; exit 2 ;;
esac
build=$(cd "$1" && pwd -P)
consumer_source=$2
libdir=$3
cmake=$4
generator=$5
cxx=$6
version=$7
cxx_flags=${8:-}
cc=${9:-cc}
source_root=$(cd "$consumer_source/../.." && pwd -P)

check=$build/package-check
mkdir -p "$check"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmap-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$check/prefix
home=$work/home
mkdir -p "$home/Documents" "$home/.config" "$home/.local/share" "$home/.cache" "$work/runtime" "$work/xmllog"
chmod 700 "$work/runtime"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A clean environment: only what a user's session would have.
clean_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" LANG=C.UTF-8
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
    XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work")

# configure_and_build <source> <dir> <cmake arguments...>: configures <dir>
# when it is new or its arguments changed (a build run on a configured one
# configures again by itself when the package's files changed), then builds it.
configure_and_build() {
    local source=$1 dir=$2 name
    shift 2
    name=$(basename "$dir")
    local args
    args=$(printf '%s\n' "$source" "$generator" "$@")
    if [[ ! -f $dir/CMakeCache.txt || $(cat "$dir/.arguments" 2>/dev/null) != "$args" ]]; then
        rm -rf "$dir"
        "${clean_env[@]}" "$cmake" -S "$source" -B "$dir" -G "$generator" "$@" >"$work/configure-$name.log" 2>&1 \
            || { cat "$work/configure-$name.log"; fail "configuring $name"; }
        printf '%s' "$args" >"$dir/.arguments"
    fi
    "${clean_env[@]}" "$cmake" --build "$dir" -j "$jobs" "${keep_going[@]}" >"$work/build-$name.log" 2>&1 \
        || { grep -E 'error|FAILED|Error' "$work/build-$name.log" | head -40; fail "building $name"; }
}
jobs=${JOBS:-$(nproc)}
(( jobs >= 2 )) || jobs=2
keep_going=()
[[ $generator != Ninja* ]] || keep_going=(-- -k 0)   # every failure, not the first
# The log settings the consumers run with.
cat >"$work/LogSettings.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<LogSettings xmlns:ls="urn:quillmap:logsettings">
<ls:Enable>true</ls:Enable>
<ls:StdOut>false</ls:StdOut>
<ls:Level>LogDebug</ls:Level>
<ls:IncludeCategory>*</ls:IncludeCategory>
<ls:ExcludeCategory></ls:ExcludeCategory>
</LogSettings>
EOF

install_package() {
    echo "== install into $prefix"
    "${clean_env[@]}" "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" \
        || { cat "$work/install.log"; fail "cmake --install"; }
    # What an earlier install left and this one did not install goes.
    if [[ -f $build/install_manifest.txt ]]; then
        while IFS= read -r stale; do
            rm -f "$stale"
        done < <(comm -23 <(find "$prefix" \( -type f -o -type l \) -print | sort) <(sort -u "$build/install_manifest.txt"))
        find "$prefix" -mindepth 1 -type d -empty -delete
    fi

    echo "== layout"
    for file in \
        "$libdir/libRibbonDeck.so" "$libdir/libKvPlatformUtilities.so" "$libdir/libSockvane.so" \
        "$libdir/libMerxaLogger.so" "$libdir/libMerxaStore.so" "$libdir/libMerxa.so" \
        bin/transformlauncher \
        include/quillmap/ribbondeck/QtitanRibbonViewController.h include/quillmap/ribbondeck_export.h \
        include/quillmap/kvplatformutilities/cvqlogwriter.h include/quillmap/sockvane/sockvane.h \
        include/quillmap/MerxaLogger.h include/quillmap/MerxaStore.h include/quillmap/Merxa.h \
        share/quillmap/bundles/com.tarnwick.quillmap.RibbonDeck/Info.plist \
        "$libdir/cmake/Quillmap/QuillmapConfig.cmake" "$libdir/cmake/Quillmap/QuillmapConfigVersion.cmake"; do
        [[ -e $prefix/$file ]] || fail "not installed: $file"
    done
    # Every shared object the build leaves in lib/ is loaded by something that is
    # installed, at link time or later (a module opened by path).
    for built in "$build"/lib/*.so; do
        [[ -e $prefix/$libdir/$(basename "$built") ]] || fail "not installed: $(basename "$built")"
    done
    # Internals stay out: private headers, test programs, static helpers.
    [[ ! -e $prefix/include/quillmap/RibbonBundle.h ]] || fail "a private ribbon header was installed"
    [[ $(ls "$prefix/bin") == transformlauncher ]] || fail "bin/ holds more than the launcher: $(ls "$prefix/bin")"
    if find "$prefix" -name '*.a' | grep -q .; then fail "static libraries installed: $(find "$prefix" -name '*.a')"; fi
    if grep -rqF -e "$build" -e "$source_root" "$prefix/$libdir/cmake"; then
        fail "the package files name the build or source tree"
    fi

    echo "== versioned libraries"
    # libX.so -> libX.so.<major> -> libX.so.<version>, the SONAME naming the
    # major version. The web view's engine is a module, opened by path.
    major=${version%%.*}
    for link in "$prefix/$libdir"/lib*.so; do
        name=$(basename "$link")
        [[ $name == libQuillmapWebViewEngine.so ]] && continue
        soname=$(readelf -d "$link" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
        [[ $soname == "$name.$major" ]] || fail "$name has the SONAME '$soname', not $name.$major"
        [[ -L $link && -L $prefix/$libdir/$name.$major && -f $prefix/$libdir/$name.$version ]] \
            || fail "$name does not lead through $name.$major to $name.$version"
        [[ $(readlink -f "$link") == "$prefix/$libdir/$name.$version" ]] || fail "$name leads to $(readlink -f "$link")"
        # Each library is a component a host may link: its export header is installed.
        export_header=$(tr '[:upper:]' '[:lower:]' <<<"${name#lib}")
        export_header=${export_header%.so}_export.h
        [[ -f $prefix/include/quillmap/$export_header ]] || fail "$name is installed without its header $export_header"
    done

    echo "== dependencies of the package"
    # For each component, the Qt modules its link interface names, itself and
    # through the package's targets it links, are exactly those the config finds
    # for it; what a library links privately is not asked of the host.
    config=$prefix/$libdir/cmake/Quillmap/QuillmapConfig.cmake
    targets=$prefix/$libdir/cmake/Quillmap/QuillmapTargets.cmake
    declare -A links=()
    while read -r name value; do
        links[$name]=$value
    done < <(awk '/^add_library\(Quillmap::/ { sub(/^add_library\(Quillmap::/, ""); name = $1 }
                  /INTERFACE_LINK_LIBRARIES/ { sub(/.*INTERFACE_LINK_LIBRARIES "/, ""); sub(/"$/, ""); print name, $0 }' "$targets")
    interface_qt() {   # <component>: its link interface's Qt modules, sorted, ';'-joined
        local queue=("$1") seen=" " modules=() current item
        while [[ ${#queue[@]} -gt 0 ]]; do
            current=${queue[0]}
            queue=("${queue[@]:1}")
            [[ $seen == *" $current "* ]] && continue
            seen+="$current "
            IFS=';' read -ra items <<<"${links[$current]:-}"
            for item in "${items[@]}"; do
                case $item in
                    Qt6::*) modules+=("${item#Qt6::}") ;;
                    Quillmap::*) queue+=("${item#Quillmap::}") ;;
                esac
            done
        done
        [[ ${#modules[@]} -gt 0 ]] && printf '%s\n' "${modules[@]}" | sort -u | paste -sd ';' || true
    }
    components=$(sed -n 's/^set(_quillmap_components "\(.*\)")$/\1/p' "$config" | tr ';' ' ')
    [[ -n $components ]] || fail "the config names no components"
    for component in $components; do
        asked=$(sed -n "s/^set(_quillmap_qt_$component \"\\(.*\\)\")\$/\\1/p" "$config" | tr ';' '\n' | sort -u | paste -sd ';')
        needed=$(interface_qt "$component")
        [[ $asked == "$needed" ]] || fail "the config finds Qt modules '$asked' for $component, its link interface names '$needed'"
    done
    others=$(grep -ho '[A-Za-z0-9_]*::[A-Za-z0-9_]*' "$prefix/$libdir/cmake/Quillmap"/QuillmapTargets*.cmake \
        | grep -v -e '^Quillmap::' -e '^Qt6::' -e '^_cmake_' | sort -u || true)
    [[ -z $others ]] || fail "the targets name packages the config does not find: $others"

    echo "== a component the package does not have"
    mkdir -p "$check/missing"
    cat >"$check/missing/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(QuillmapMissingComponent LANGUAGES CXX)
find_package(Quillmap 1.0 REQUIRED COMPONENTS RibbonDeck NoSuchPart)
EOF
    if "${clean_env[@]}" "$cmake" -S "$check/missing" -B "$check/missing/build" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" >"$work/missing.log" 2>&1; then
        fail "a missing component was found"
    fi
    # (cmake wraps the message; the words are joined again to read it.)
    tr -s ' \n' '  ' <"$work/missing.log" | grep -q 'Quillmap has no component "NoSuchPart"; its components are: .*RibbonDeck' \
        || { cat "$work/missing.log"; fail "no clear message for the missing component"; }
}

consumer_host() {
    echo "== consumer"
    configure_and_build "$consumer_source" "$check/consumer" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_PREFIX_PATH="$prefix"
    quillmap_dir=$(sed -n 's/^Quillmap_DIR:PATH=//p' "$check/consumer/CMakeCache.txt")
    [[ $quillmap_dir == "$prefix/$libdir/cmake/Quillmap" ]] || fail "the consumer found the package in $quillmap_dir"
    consumer=$check/consumer/quillmap-consumer
    [[ $(cat "$check/consumer/transformlauncher.path") == "$prefix/bin/transformlauncher" ]] \
        || fail "Quillmap::transformlauncher is $(cat "$check/consumer/transformlauncher.path")"

    echo "== run paths"
    elves=("$consumer" "$prefix/bin/transformlauncher")
    while IFS= read -r -d '' lib; do elves+=("$lib"); done < <(find "$prefix/$libdir" -maxdepth 1 -name '*.so*' -type f -print0)
    for elf in "${elves[@]}"; do
        runpath=$(readelf -d "$elf" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
        # (The prefix itself lies in the build folder, in package-check/.)
        case ${runpath//$check\//} in *"$build"* | *"$source_root"*) fail "$elf has the run path $runpath" ;; esac
        case $elf in
            "$prefix/$libdir"/*) [[ $runpath == '$ORIGIN' ]] || fail "$elf: run path '$runpath', not \$ORIGIN" ;;
            "$prefix/bin"/*) [[ $runpath == "\$ORIGIN/../$libdir" ]] || fail "$elf: run path '$runpath'" ;;
        esac
        resolved=$("${clean_env[@]}" ldd "$elf")
        if grep -q 'not found' <<<"$resolved"; then fail "$elf: $(grep 'not found' <<<"$resolved")"; fi
        if grep -qF -e "$build" -e "$source_root" <<<"${resolved//$check\//}"; then fail "$elf loads from the build tree: $resolved"; fi
    done
    # Every library of ours the consumer loads comes from the prefix.
    ours='lib(RibbonDeck|KvPlatformUtilities|Sockvane|Merxa[A-Za-z]*|Quillmap[A-Za-z]*)\.so'
    while read -r name _ path _; do
        [[ $path == "$prefix/$libdir/"* ]] || fail "$name resolves to $path"
    done < <("${clean_env[@]}" ldd "$consumer" | grep -E "$ours")

    echo "== run"
    status=0
    (cd "$work" && "${clean_env[@]}" QT_QPA_PLATFORM=offscreen timeout 120 "$consumer" "$work/LogSettings.xml" "$work/xmllog/") \
        >"$work/run.log" 2>&1 || status=$?
    cat "$work/run.log"
    [[ $status == 0 ]] || fail "the consumer exited with $status"

    bundle=$(sed -n 's/^bundle: //p' "$work/run.log")
    [[ -n $bundle && $(realpath "$bundle") == $(realpath "$prefix/share/quillmap/bundles/com.tarnwick.quillmap.RibbonDeck") ]] \
        || fail "the ribbon used the bundle '$bundle'"
    grep -q '^tabs: Home | ' "$work/run.log" || fail "no Home tab (strings of the bundle)"
    grep -Eq '^actions: [1-9][0-9]+$' "$work/run.log" || fail "the ribbon has no actions"
    grep -Eq '^ribbon visible: 1 height: [1-9]' "$work/run.log" || fail "the ribbon was not shown"

    grep -q 'consumer: XML log line' "$work/xmllog/messages.xml" 2>/dev/null || fail "no entry in the XML log"
    grep -q 'consumer SDK log line' "$home/Documents/MERXA-LOG.log" 2>/dev/null || fail "no line in the SDK log"
}

c_host() {
    echo "== a host in C of the SDK"
    # No C++ in the project, and no Qt: the search for Qt's package is disabled.
    configure_and_build "$consumer_source/../consumer-c" "$check/consumer-c" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cxx_flags" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_PREFIX_PATH="$prefix"
    status=0
    (cd "$work" && "${clean_env[@]}" timeout 60 "$check/consumer-c/quillmap-c-consumer") >"$work/run-c.log" 2>&1 || status=$?
    cat "$work/run-c.log"
    [[ $status == 0 ]] || fail "the C host exited with $status"
    grep -q 'merxa: 1 store: 1' "$work/run-c.log" || fail "the C host did not link the SDK's entry points"
    grep -q '\] c-consumer SDK log line from C$' "$home/Documents/MERXA-LOG.log" || fail "no line of the C host in the SDK log"
    grep -q '\[main.c:[0-9]* main\] formatted from C: 42$' "$home/Documents/MERXA-LOG.log" \
        || fail "no formatted line of the C host in the SDK log"
}

utilities_host() {
    echo "== a host of the utilities alone"
    # Qt WebSockets and Network are not looked for: the search for them is disabled.
    configure_and_build "$consumer_source/../consumer-utilities" "$check/consumer-utilities" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6WebSockets=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Network=ON \
        -DCMAKE_PREFIX_PATH="$prefix"
    mkdir -p "$work/xmllog-utilities"
    status=0
    (cd "$work" && "${clean_env[@]}" timeout 60 "$check/consumer-utilities/quillmap-utilities-consumer" \
        "$work/LogSettings.xml" "$work/xmllog-utilities/") >"$work/run-utilities.log" 2>&1 || status=$?
    cat "$work/run-utilities.log"
    [[ $status == 0 ]] || fail "the utilities host exited with $status"
    grep -q 'utilities consumer: XML log line' "$work/xmllog-utilities/messages.xml" 2>/dev/null \
        || fail "no entry of the utilities host in the XML log"
}

headers_alone() {
    echo "== every installed header alone, with QT_NO_KEYWORDS"
    headers_cxx=$cxx
    if [[ -z $cxx_flags ]] && command -v clang++ >/dev/null; then
        headers_cxx=$(command -v clang++)
    fi
    echo "(with $headers_cxx)"
    configure_and_build "$consumer_source/../headers" "$check/headers" \
        -DCMAKE_CXX_COMPILER="$headers_cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" \
        -DCMAKE_PREFIX_PATH="$prefix"
    count=$(find "$check/headers/alone" -name '*.cpp' | wc -l)
    installed=$(find "$prefix/include/quillmap" -name '*.h' | wc -l)
    [[ $count == "$installed" ]] || fail "$count of $installed installed headers were compiled alone"
    tried=$(find "$check/headers/cxx17" -name '*.stamp' | wc -l)
    [[ $tried == "$installed" ]] || fail "$tried of $installed installed headers were tried as C++17"
}

case $part in
    install) install_package ;;
    consumer) consumer_host ;;
    c-host) c_host ;;
    utilities) utilities_host ;;
    headers) headers_alone ;;
esac
echo "package $part: passed"
