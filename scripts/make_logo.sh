#!/bin/sh
# Draws Korvel's 319 x 152 logo (assets/logo.jpg; the build turns it into the PNG the
# program reads). Run by hand when the logo changes;
# the result is checked in so that building needs no ImageMagick.
set -eu
out=${1:-"$(dirname "$0")/../assets/logo.jpg"}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
jpfont=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
convert -size 319x152 gradient:'#1d2b53-#0b1020' \
    -fill '#f0a030' -draw "polygon 30,46 30,106 82,76" \
    -fill none -stroke '#f0a030' -strokewidth 4 -draw "circle 52,76 52,32" \
    -stroke none -fill '#f4f4f4' -font "$font" -pointsize 46 -annotate +104+88 'Korvel' \
    -fill '#9fb3d9' -font "$jpfont" -pointsize 15 -annotate +108+116 'メディアプレーヤー' \
    -quality 92 "$out"
