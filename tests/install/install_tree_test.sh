#!/usr/bin/env bash
# Installs the built program into an empty folder and checks the tree a desktop reads:
# every file in its place, the validators' verdicts, the icon at each size, and that the
# menu entry's MIME types are exactly those of the media files Korvel plays.
# Usage: install_tree_test.sh BUILD_DIR SOURCE_DIR MODULE FROM_PROGRAM
# MODULE: the network reader's module, relative to the prefix; FROM_PROGRAM: the folder
# where the installed program looks for its modules, relative to the program's folder.
set -uo pipefail
build=$1
source=$2
module=$3
from_program=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
}

share=$prefix/share
sizes="16 22 24 32 48 64 128 256"
# The application's id, as its D-Bus names have it: the menu entry, the AppStream data and
# the icon are named by it.
id=org.korvel.Korvel
expected=(bin/korvel "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg" share/man/man1/korvel.1.gz
    share/mime/packages/korvel.xml "$module")
for size in $sizes; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/korvel" ] || fail "bin/korvel is not executable"
# The program loads its module only from where it looks, and only if nobody else may write it.
[ "$prefix/bin/$from_program/$(basename "$module")" -ef "$prefix/$module" ] ||
    fail "the program looks for its module in bin/$from_program, not where it is installed"
[ -z "$(find "$prefix/$module" -perm /022)" ] || fail "$module may be written by others"
# Nothing else: a stray file in the tree would end up in the package as well.
unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort |
    comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "files nobody asked for: $unexpected"

# Each PNG is square at its own size (the width and height stand in the IHDR chunk).
for size in $sizes; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || continue
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$id.png for $size is ${w}x${h}"
done

desktop=$share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1)
[ -z "$out" ] || fail "desktop-file-validate: $out"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = "korvel %F" ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)'"
[ "$(key StartupWMClass)" = "$id" ] || fail "StartupWMClass is '$(key StartupWMClass)'"
[ "$(key Name)" = "Korvel" ] || fail "Name is '$(key Name)'"
[ "$(key Categories)" = "AudioVideo;Audio;Video;Player;" ] || fail "Categories is '$(key Categories)'"
for k in GenericName 'GenericName\[ja\]' Comment 'Comment\[ja\]'; do
    [ -n "$(key "$k")" ] || fail "$k is missing"
done

# AppStream: nothing to say even when pedantic, but for the capital letter in the id, which
# is the D-Bus name's.
metainfo=$share/metainfo/$id.metainfo.xml
out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1 |
    grep -E '^[EWIP]:' | grep -v "^P: $id:[0-9]*: cid-contains-uppercase-letter ")
[ -z "$out" ] || fail "appstreamcli validate --pedantic: $out"
out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1)
if grep -q '^E:' <<<"$out"; then fail "appstreamcli validate-tree: $out"; fi
for tag in '<summary xml:lang="ja">' '<content_rating type="oars-1.1"' "<id>$id<" "<launchable type=\"desktop-id\">$id.desktop<" "<icon type=\"stock\">$id<" "<release version=\"$(sed -n 's/^project(Korvel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")\""; do
    grep -qF "$tag" "$metainfo" || fail "metainfo lacks $tag"
done
grep -q '<p xml:lang="ja">' "$metainfo" || fail "metainfo has no Japanese description"
# The media types it lists are the menu entry's.
mediatypes=$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$metainfo" | sort)
[ "$mediatypes" = "$(key MimeType | tr ';' '\n' | sed '/^$/d' | sort)" ] ||
    fail "metainfo's media types differ from MimeType: $mediatypes"

gzip -t "$share/man/man1/korvel.1.gz" || fail "korvel.1.gz is not a valid gzip file"
zcat "$share/man/man1/korvel.1.gz" | grep -q '^\.TH KORVEL 1' || fail "korvel.1 has no .TH line"

# MIME types: a MIME database made from the system's and our own patterns, as a desktop
# has it once the program is installed.
mime=$work/mime
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/"
cp "$share/mime/packages/korvel.xml" "$mime/packages/"
PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database rejects korvel.xml"
unalias() { awk -v t="$1" '$1 == t { print $2; found = 1 } END { if (!found) print t }' "$mime/aliases"; }
listed=()
for t in $(key MimeType | tr ';' ' '); do
    listed+=("$(unalias "$t")")
done
# The extensions Korvel plays, read from the rows of its media type table; 23 of them are
# those the add commands accept.
table=$(grep -E '^ *\{"[a-z0-9]+", +"[^"]+", ' "$source/src/playback/media_types.cpp")
extensions=$(sed -E 's/^ *\{"([a-z0-9]+)".*/\1/' <<<"$table" | sort -u)
added=$(grep -c 'AddCommands' <<<"$table")
[ "$added" -eq 23 ] || fail "read $added extensions of the add commands, not 23"
for ext in $extensions; do
    types=$(awk -F: -v g="*.$ext" 'tolower($3) == g { print $2 }' "$mime/globs2")
    [ -n "$types" ] || { fail ".$ext has no MIME type"; continue; }
    hit=
    for t in $types; do
        [[ " ${listed[*]} " == *" $t "* ]] && hit=$t
    done
    [ -n "$hit" ] || fail ".$ext ($types) is not in MimeType"
done
# ... and no listed type that stands for none of them.
for t in "${listed[@]}"; do
    globs=$(awk -F: -v t="$t" '$2 == t { print tolower($3) }' "$mime/globs2")
    ours=
    for ext in $extensions; do
        grep -qxF "*.$ext" <<<"$globs" && ours=$ext
    done
    [ -n "$ours" ] || fail "MimeType lists $t, which matches none of our files"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s); installed tree:"
    (cd "$prefix" && find . | sort)
    exit 1
fi
echo "install tree: all checks passed"
