#!/usr/bin/env bash
# Regenerates every image of the ribbon bundle.
#
# - Command icons come from the Breeze icon theme (LGPL-3+, Debian package
#   breeze-icon-theme): icons.list maps each ribbon name to a Breeze icon. Each
#   name yields NAME16.png and NAME32.png for the light appearance (dark glyphs,
#   from "breeze") and darkmode_NAME16.png / darkmode_NAME32.png for the dark
#   appearance (light glyphs, from "breeze-dark", or recoloured when that theme
#   lacks the icon).
# - A few images are drawn here from small SVG sources: line ends, topic shapes
#   (ICO), boundary shapes (ICO), sticky-note colours, the topic-style and theme
#   sprites, the menu check mark and the account picture.
#
# Needs: breeze-icon-theme, librsvg2-bin (rsvg-convert), imagemagick (ICO files).
# Output is deterministic, so a rerun without changes leaves git clean.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-$here/../com.tarnwick.quillmap.RibbonDeck/Resources}
light_theme=/usr/share/icons/breeze
dark_theme=/usr/share/icons/breeze-dark

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "make-icons: $tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -d "$light_theme" ] || { echo "make-icons: $light_theme missing (breeze-icon-theme)" >&2; exit 1; }

mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Glyph colours of the two appearances; Breeze draws with #232629 in light and
# #eff0f1 in dark themes.
light_ink='#232629'
dark_ink='#eff0f1'
accent='#3daee9'

# Finds the SVG of a Breeze icon, preferring the design made for the size.
find_svg() { # theme name size
  local theme=$1 name=$2 size=$3 dir f
  for dir in "actions/$size" "*/$size" "actions/22" "*/22" "actions/16" "*/16" "actions/32" "*/32"; do
    for f in "$theme"/$dir/"$name".svg; do
      [ -e "$f" ] && { echo "$f"; return 0; }
    done
  done
  return 1
}

render() { # svg size png
  rsvg-convert -w "$2" -h "$2" -o "$3" "$1"
}

recolour() { # svg ink > svg
  sed -e "s/#232629/$2/Ig" -e "s/#31363b/$2/Ig" "$1"
}

# --- Breeze command icons -----------------------------------------------------
count=0
while read -r name source; do
  case "$name" in ''|\#*) continue ;; esac
  for size in 16 32; do
    src=$(find_svg "$light_theme" "$source" "$size") || { echo "make-icons: no Breeze icon $source" >&2; exit 1; }
    render "$src" "$size" "$out/$name$size.png"
    dark_src=${src/#$light_theme/$dark_theme}
    # The two themes alias some names to different designs (breeze-dark's
    # view-history is its magnifier): the dark twin follows the light design.
    if [ -e "$dark_src" ] && [ "$(basename "$(readlink -f "$dark_src")")" != "$(basename "$(readlink -f "$src")")" ]; then
      dark_src=$(dirname "$dark_src")/$(basename "$(readlink -f "$src")")
    fi
    if [ ! -e "$dark_src" ]; then
      dark_src=$tmp/dark.svg
      recolour "$src" "$dark_ink" > "$dark_src"
    fi
    render "$dark_src" "$size" "$out/darkmode_$name$size.png"
  done
  count=$((count + 1))
done < "$here/icons.list"

# --- Drawn images ---------------------------------------------------------------

# Line ends: a 3:1 strip with a line and the end shape; NAME16 is 48x16, NAME32 96x32.
line_end_svg() { # kind ink
  local body
  case "$1" in
    1)  body='' ;;                                                                            # plain
    2)  body='<path d="M38 3 L46 8 L38 13" fill="none" stroke-width="1.6"/>' ;;               # open arrow
    4)  body='<path d="M37 3 L47 8 L37 13 Z" stroke="none"/>' ;;                              # filled arrow
    8)  body='<circle cx="42" cy="8" r="4" stroke="none"/>' ;;                                # dot
    9)  body='<rect x="38" y="4" width="8" height="8" stroke="none"/>' ;;                      # square
    10) body='<path d="M42 3 L47 8 L42 13 L37 8 Z" stroke="none"/>' ;;                        # diamond
    11) body='<circle cx="42" cy="8" r="3.5" fill="none" stroke-width="1.6"/>' ;;             # ring
  esac
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="16" viewBox="0 0 48 16"><g fill="%s" stroke="%s" stroke-width="1.6"><line x1="2" y1="8" x2="40" y2="8"/>%s</g></svg>' "$2" "$2" "$body"
}
for kind in 1 2 4 8 9 10 11; do
  line_end_svg "$kind" "$light_ink" > "$tmp/le.svg"
  rsvg-convert -w 48 -h 16 -o "$out/lineend${kind}_16.png" "$tmp/le.svg"
  rsvg-convert -w 96 -h 32 -o "$out/lineend${kind}_32.png" "$tmp/le.svg"
  line_end_svg "$kind" "$dark_ink" > "$tmp/le.svg"
  rsvg-convert -w 48 -h 16 -o "$out/darkmode_lineend${kind}_16.png" "$tmp/le.svg"
  rsvg-convert -w 96 -h 32 -o "$out/darkmode_lineend${kind}_32.png" "$tmp/le.svg"
done

# Summary: three sibling bars gathered by a brace into one topic.
summary_svg() { # ink
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22"><g fill="none" stroke="%s" stroke-width="1.2"><path d="M2 5.5 H8 M2 11 H8 M2 16.5 H8"/><path d="M10 4 Q12.5 4 12.5 7 V9 Q12.5 11 14 11 Q12.5 11 12.5 13 V15 Q12.5 18 10 18"/><rect x="15.5" y="8.5" width="5" height="5" rx="1.5"/></g></svg>' "$1"
}
for size in 16 32; do
  summary_svg "$light_ink" > "$tmp/summary.svg"
  rsvg-convert -w $size -h $size -o "$out/summary$size.png" "$tmp/summary.svg"
  summary_svg "$dark_ink" > "$tmp/summary.svg"
  rsvg-convert -w $size -h $size -o "$out/darkmode_summary$size.png" "$tmp/summary.svg"
done

# Shape outlines on a 32x32 canvas, shared by the topic-shape gallery, the
# boundary menu and the topic-style sprite.
shape_path() {
  case "$1" in
    rectangle)     echo '<rect x="3" y="8" width="26" height="16"/>' ;;
    rounded)       echo '<rect x="3" y="8" width="26" height="16" rx="5"/>' ;;
    capsule)       echo '<rect x="3" y="8" width="26" height="16" rx="8"/>' ;;
    ellipse)       echo '<ellipse cx="16" cy="16" rx="13" ry="9"/>' ;;
    hexagon)       echo '<path d="M3 16 L9 8 L23 8 L29 16 L23 24 L9 24 Z"/>' ;;
    diamond)       echo '<path d="M16 5 L30 16 L16 27 L2 16 Z"/>' ;;
    octagon)       echo '<path d="M9 7 L23 7 L29 12 L29 20 L23 25 L9 25 L3 20 L3 12 Z"/>' ;;
    parallelogram) echo '<path d="M8 8 L30 8 L24 24 L2 24 Z"/>' ;;
    underline)     echo '<path d="M3 22 L29 22" fill="none"/>' ;;
    cloud)         echo '<path d="M9 24 C3 24 3 17 8 16 C7 10 14 8 17 12 C19 7 27 8 27 14 C31 15 31 24 25 24 Z"/>' ;;
    wave)          echo '<path d="M3 10 Q9 6 16 10 T29 10 L29 22 Q23 26 16 22 T3 22 Z"/>' ;;
  esac
}
shape_svg() { # shape stroke fill
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32"><g stroke="%s" stroke-width="2" fill="%s">%s</g></svg>' "$2" "$3" "$(shape_path "$1")"
}
ico_from_svg() { # svg ico
  local s
  for s in 16 32 48; do rsvg-convert -w $s -h $s -o "$tmp/ico$s.png" "$1"; done
  convert "$tmp/ico16.png" "$tmp/ico32.png" "$tmp/ico48.png" "$2"
}

# Topic-shape gallery items: ICO files in the accent colour, readable on both appearances.
for shape in rectangle rounded capsule ellipse hexagon diamond octagon underline; do
  shape_svg "$shape" "$accent" 'none' > "$tmp/shape.svg"
  ico_from_svg "$tmp/shape.svg" "$out/shape_$shape.ico"
done

# Boundary menu icons: ICO files in both appearances.
for shape in rectangle rounded cloud wave; do
  shape_svg "$shape" "$light_ink" 'none' > "$tmp/shape.svg"
  ico_from_svg "$tmp/shape.svg" "$out/boundary_$shape.ico"
  shape_svg "$shape" "$dark_ink" 'none' > "$tmp/shape.svg"
  ico_from_svg "$tmp/shape.svg" "$out/darkmode_boundary_$shape.ico"
done

# Sticky-note colours: 24x24 swatches.
sticky_colours="yellow:#fff176 orange:#ffb74d pink:#f48fb1 purple:#ce93d8 blue:#90caf9 cyan:#80deea green:#a5d6a7 grey:#e0e0e0 white:#ffffff"
for pair in $sticky_colours; do
  name=${pair%%:*}; colour=${pair#*:}
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect x="2.5" y="2.5" width="19" height="19" rx="2" fill="%s" stroke="#8a8a8a"/><path d="M15 21.5 L21.5 15 L15 15 Z" fill="#00000022"/></svg>' "$colour" > "$tmp/note.svg"
  rsvg-convert -w 24 -h 24 -o "$out/stickynote_$name.png" "$tmp/note.svg"
done

# Topic-style sprite: ten 32x32 cells in a row, each a filled shape.
topic_styles="rectangle:#3daee9 rounded:#27ae60 capsule:#f67400 ellipse:#9b59b6 hexagon:#da4453 diamond:#1abc9c octagon:#fdbc4b parallelogram:#2980b9 cloud:#7f8c8d underline:#232629"
{
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="320" height="32" viewBox="0 0 320 32">'
  i=0
  for pair in $topic_styles; do
    shape=${pair%%:*}; colour=${pair#*:}
    printf '<g transform="translate(%d 0)" stroke="%s" stroke-width="2" fill="%s33">%s</g>' $((i * 32)) "$colour" "$colour" "$(shape_path "$shape")"
    i=$((i + 1))
  done
  printf '</svg>'
} > "$tmp/sprite.svg"
rsvg-convert -w 320 -h 32 -o "$out/topicstyles.png" "$tmp/sprite.svg"

# Theme sprite: eight 48x32 cells, a central topic with two subtopics per colour scheme.
themes="#3daee9:#eaf6fd #27ae60:#e9f7ef #f67400:#fef1e6 #9b59b6:#f5eef8 #da4453:#fbecee #232629:#f0f0f0 #1abc9c:#e8f8f5 #fdbc4b:#fff8e1"
{
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="384" height="32" viewBox="0 0 384 32">'
  i=0
  for pair in $themes; do
    main=${pair%%:*}; back=${pair#*:}
    printf '<g transform="translate(%d 0)"><rect x="1" y="1" width="46" height="30" fill="%s"/><path d="M24 16 L38 8 M24 16 L38 24" stroke="%s" stroke-width="1.5"/><rect x="12" y="11" width="20" height="10" rx="3" fill="%s"/><rect x="34" y="5" width="11" height="6" rx="2" fill="none" stroke="%s"/><rect x="34" y="21" width="11" height="6" rx="2" fill="none" stroke="%s"/></g>' \
      $((i * 48)) "$back" "$main" "$main" "$main" "$main"
    i=$((i + 1))
  done
  printf '</svg>'
} > "$tmp/themes.svg"
rsvg-convert -w 384 -h 32 -o "$out/mapthemes.png" "$tmp/themes.svg"

# Menu check mark (one image for checked and unchecked entries), in the accent
# colour so that it reads on light and dark menus alike.
check=$(find_svg "$light_theme" checkmark 16)
recolour "$check" "$accent" > "$tmp/check.svg"
render "$tmp/check.svg" 16 "$out/menucheck16.png"
render "$tmp/check.svg" 32 "$out/menucheck32.png"

# Account picture: a white person on the account button's blue disc.
user=$(find_svg "$light_theme" im-user 32)
sed -e "s/#232629/#ffffff/Ig" "$user" > "$tmp/user.svg"
rsvg-convert -w 40 -h 40 -o "$out/AccountProfile_2x.png" "$tmp/user.svg"

# --- Sample host data: marker icons and map-style previews ------------------------
sample=$here/../sample
mkdir -p "$sample/markers" "$sample/mapstyles"

# Priorities 1-5: numbered discs from red to blue.
priorities="1:#da4453 2:#f67400 3:#fdbc4b 4:#27ae60 5:#3daee9"
for pair in $priorities; do
  n=${pair%%:*}; colour=${pair#*:}
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><circle cx="16" cy="16" r="14" fill="%s"/><text x="16" y="22.5" font-family="DejaVu Sans" font-weight="bold" font-size="18" fill="#ffffff" text-anchor="middle">%s</text></svg>' "$colour" "$n" > "$tmp/prio.svg"
  rsvg-convert -w 32 -h 32 -o "$sample/markers/priority$n.png" "$tmp/prio.svg"
done

# Progress 0, 25, 50, 75, 100 %, and the icon-marker groups, from Breeze.
# Markers show in menus of either appearance: the glyphs Breeze draws in its
# dark ink (progress, arrows) take the accent colour, as the topic shapes do.
breeze_marker() { # breeze-name file [ink]
  local src
  src=$(find_svg "$light_theme" "$1" 32) || { echo "make-icons: no Breeze icon $1" >&2; exit 1; }
  if [ -n "${3:-}" ]; then
    recolour "$src" "$3" > "$tmp/marker.svg"
    src=$tmp/marker.svg
  fi
  render "$src" 32 "$sample/markers/$2.png"
}
for step in 0 1 2 3 4; do breeze_marker "task-process-$step" "progress$((step * 25))" "$accent"; done
for colour in red yellow green blue black; do breeze_marker "flag-$colour" "flag_$colour"; done
for face in smile laughing plain sad angry surprise; do breeze_marker "face-$face" "face_$face"; done
for sign in checked important question warning information remove; do breeze_marker "emblem-$sign" "sign_$sign"; done
for direction in up down left right; do breeze_marker "arrow-$direction" "arrow_$direction" "$accent"; done

# Map-style previews: 64x48, a central topic with four main topics in the style's colours.
while read -r name back main line; do
  case "$name" in ''|\#*) continue ;; esac
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48"><rect width="64" height="48" fill="%s"/><path d="M32 24 L12 10 M32 24 L12 38 M32 24 L52 10 M32 24 L52 38" stroke="%s" stroke-width="1.5"/><rect x="21" y="18" width="22" height="12" rx="4" fill="%s"/><rect x="3" y="6" width="14" height="7" rx="2" fill="none" stroke="%s"/><rect x="3" y="35" width="14" height="7" rx="2" fill="none" stroke="%s"/><rect x="47" y="6" width="14" height="7" rx="2" fill="none" stroke="%s"/><rect x="47" y="35" width="14" height="7" rx="2" fill="none" stroke="%s"/></svg>' \
    "$back" "$line" "$main" "$main" "$main" "$main" "$main" > "$tmp/style.svg"
  rsvg-convert -w 64 -h 48 -o "$sample/mapstyles/$name.png" "$tmp/style.svg"
done < "$here/mapstyles.list"

echo "make-icons: $count command icons and the drawn images written to $out"
