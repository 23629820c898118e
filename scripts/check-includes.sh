#!/usr/bin/env bash
# Every file includes what it uses: each source of a build compiled in batches (unity) is
# compiled again on its own, and each header of the repository alone, syntax only, with the
# flags the build gives its folder. A missing include that a batch hides fails here.
#
#   scripts/check-includes.sh BUILD_DIR [FOLDER...]
#
# BUILD_DIR is a configured build folder (its compile_commands.json gives the flags, its
# batch files the sources). FOLDER limits the check to files below those folders of the
# repository (all of it by default). The check's own files go to BUILD_DIR/include-check,
# and a second run recompiles only what changed. Runs $(nproc) compilers at once; exits
# non-zero when any file fails, after trying them all.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: check-includes.sh BUILD_DIR [FOLDER...]}" && pwd)
shift
folders=("$@")
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "check-includes: $commands not found: configure the build first" >&2; exit 1; }
out=$build/include-check
mkdir -p "$out"

# True when the file (absolute) lies in the repository and below one of the folders asked.
wanted() {
    case $1 in "$here"/build/*|"$build"/*) return 1 ;; "$here"/*) ;; *) return 1 ;; esac
    [ ${#folders[@]} -eq 0 ] && return 0
    local folder
    for folder in "${folders[@]}"; do
        case $1 in "$here/${folder%/}"/*) return 0 ;; esac
    done
    return 1
}

# Ninja's escapes for a path in a build line.
ninja_path() {
    local p=${1//\$/\$\$}
    p=${p//:/\$:}
    printf '%s' "${p// /\$ }"
}

declare -A folder_command folder_directory seen
ninja=$out/build.ninja.new
{
    echo "# Written by scripts/check-includes.sh."
    echo "rule syntax"
    echo "  command = cd \$dir && \$flags -fsyntax-only -MD -MT \$out -MF \$out.d \$source && touch \$out"
    echo "  depfile = \$out.d"
    echo "  deps = gcc"
    echo "  description = Include check \$name"
} >"$ninja"
count=0

# compile_commands.json as CMake writes it: one "directory", "command" and "file" line an entry.
directory="" command=""
while IFS= read -r line; do
    case $line in
    *'"directory": "'*)
        directory=${line#*\"directory\": \"}; directory=${directory%\",}
        ;;
    *'"command": "'*)
        command=${line#*\"command\": \"}; command=${command%\",}
        command=${command//\\\\/$'\x01'}; command=${command//\\\"/\"}; command=${command//$'\x01'/\\}
        ;;
    *'"file": "'*)
        file=${line#*\"file\": \"}; file=${file%\"*}
        # The batch's flags less its object and input: "-o OBJECT -c FILE" end the command.
        flags=${command% -o *}
        sources=()
        case $file in
        */Unity/unity_*) mapfile -t sources < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$file") ;;
        esac
        # A source outside the batches, or alone in its batch, is built on its own already;
        # its flags still serve its folder's headers.
        alone=0
        if [ ${#sources[@]} -le 1 ]; then
            [ ${#sources[@]} -eq 1 ] || sources=("$file")
            alone=1
        fi
        for source in "${sources[@]}"; do
            dir=${source%/*}
            if [ -z "${folder_command[$dir]+set}" ] && [[ $source == *.cpp ]]; then
                folder_command[$dir]=$flags
                folder_directory[$dir]=$directory
            fi
            [ -z "${seen[$source]+set}" ] || continue
            seen[$source]=1
            [ $alone -eq 0 ] && wanted "$source" || continue
            name=${source#"$here"/}
            {
                echo "build $(ninja_path "$out/sources/$name.ok"): syntax $(ninja_path "$source")"
                echo "  dir = $directory"
                echo "  flags = ${flags//\$/\$\$}"
                echo "  source = $source"
                echo "  name = $name"
            } >>"$ninja"
            count=$((count + 1))
        done
        ;;
    esac
done <"$commands"

# Each header alone, with the flags of its folder's sources (or of the nearest folder above
# with sources); headers of folders this build does not compile are left to the builds that do.
# A header whose own source includes it first is tried with that source, compiled alone.
while IFS= read -r header; do
    wanted "$header" || continue
    name=${header#"$here"/}
    own=${header%.*}.cpp
    if [ -n "${seen[$own]+set}" ] \
       && [ "$(grep -m1 '^[[:space:]]*#[[:space:]]*include' "$own")" = "#include \"$name\"" ]; then
        continue
    fi
    dir=${header%/*}
    while [ -z "${folder_command[$dir]+set}" ] && [ "$dir" != "$here" ]; do
        dir=${dir%/*}
    done
    [ -n "${folder_command[$dir]+set}" ] || continue
    {
        echo "build $(ninja_path "$out/headers/$name.ok"): syntax $(ninja_path "$header")"
        echo "  dir = ${folder_directory[$dir]}"
        echo "  flags = ${folder_command[$dir]//\$/\$\$}"
        echo "  source = -x c++ -include $header /dev/null"
        echo "  name = $name"
    } >>"$ninja"
    count=$((count + 1))
done < <(find "$here" -path "$here/build" -prune -o -path "$here/.git" -prune -o \
              \( -name '*.h' -o -name '*.hpp' \) -type f -print | sort)

mv "$ninja" "$out/build.ninja"
echo "check-includes: $count files"
exec ninja -C "$out" -k 0 -j "$(nproc)"
