#!/bin/sh
# Draws the window's logo and icon (app/assets/) with ImageMagick. The logo
# is a colour baseline JFIF JPEG of 628 x 138; the icon 32 x 32 in 16 colours,
# and the same picture drawn at the sizes a desktop menu asks for
# (icon-48.png to icon-256.png, installed by the package).
# Run again only to change the pictures; the results are committed.
set -eu
cd "$(dirname "$0")/.."
out=app/assets
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
book=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

convert -size 628x138 gradient:'#0b2a4a'-'#1f7a8c' \
  -fill none -stroke '#9fd8e0' -strokewidth 4 \
  -draw "path 'M 30,100 Q 60,40 90,100 T 150,100 T 210,100'" \
  -stroke '#ffd166' -strokewidth 3 \
  -draw "path 'M 30,112 Q 45,82 60,112 T 90,112 T 120,112 T 150,112 T 180,112 T 210,112'" \
  -stroke none -fill white -font "$bold" -pointsize 64 -annotate +240+82 'TARNEL' \
  -fill '#ffd166' -font "$book" -pointsize 26 -annotate +244+118 'Doze-Dodur  4800 / 38400' \
  -strip -interlace none -sampling-factor 2x2 -quality 90 -type TrueColor \
  "JPEG:$out/logo.jpg"

convert -size 32x32 xc:none -fill '#0b2a4a' -draw 'roundrectangle 1,1 30,30 5,5' \
  -fill none -stroke '#ffd166' -strokewidth 2 \
  -draw "path 'M 4,20 Q 8,8 12,20 T 20,20 T 28,20'" \
  -stroke white -strokewidth 1 -draw 'line 4,26 28,26' \
  -colors 16 "PNG8:$out/icon.png"

# The icon's drawing at scale s: the 32-pixel picture's coordinates times s.
for size in 48 64 128 256; do
  s=$(awk "BEGIN { print $size / 32 }")
  p() { awk "BEGIN { print $1 * $s }"; }
  convert -size ${size}x${size} xc:none -fill '#0b2a4a' \
    -draw "roundrectangle $(p 1),$(p 1) $(p 30),$(p 30) $(p 5),$(p 5)" \
    -fill none -stroke '#ffd166' -strokewidth "$(p 2)" \
    -draw "path 'M $(p 4),$(p 20) Q $(p 8),$(p 8) $(p 12),$(p 20) T $(p 20),$(p 20) T $(p 28),$(p 20)'" \
    -stroke white -strokewidth "$(p 1)" -draw "line $(p 4),$(p 26) $(p 28),$(p 26)" \
    -strip "PNG32:$out/icon-$size.png"
done
