#!/usr/bin/env bash
# Generates the default clip library of a run folder with espeak-ng's Mandarin voice:
#   DEST/sound/真人语音/{A..Z,0..9,区,百,十}.wav   letters, digits and words of the seat speech
#   DEST/sound/<setting>.wav                       the announcement, first-sentence, closing and
#                                                  lead-in clips the factory settings point at
# Every clip is 22050 Hz mono 16-bit WAV. Library clips are kept under 0.6 s where the voice
# allows, since the seat speech gives each of them at most 0.6 s.
# Usage: scripts/make_clips.sh DEST        (needs espeak-ng and sox)
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 DEST" >&2
  exit 2
fi
for tool in espeak-ng sox soxi; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install espeak-ng sox)" >&2
    exit 1
  fi
done

dest=$1
library="$dest/sound/真人语音"
mkdir -p "$library"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# speak TEXT OUT [SPEED]: the text in Mandarin, silence trimmed at both ends, normalised.
speak() {
  local text=$1 out=$2 speed=${3:-185}
  espeak-ng -v cmn -s "$speed" -w "$work/raw.wav" -- "$text"
  sox "$work/raw.wav" -r 22050 -c 1 -b 16 "$out" \
    silence 1 0.01 -45d reverse silence 1 0.01 -45d reverse norm -1
}

# short TEXT OUT: as speak, fast, then squeezed (pitch kept) to at most 0.55 s.
short() {
  local text=$1 out=$2 length factor
  speak "$text" "$work/short.wav" 230
  length=$(soxi -D "$work/short.wav")
  factor=$(awk -v l="$length" 'BEGIN { f = l / 0.55; printf "%.3f", (f > 1 ? f : 1) }')
  if [[ $factor == 1.000 ]]; then
    sox "$work/short.wav" "$out" fade 0.005 -0 0.02
  else
    sox "$work/short.wav" "$out" tempo -s "$factor" fade 0.005 -0 0.02 trim 0 0.55
  fi
}

for letter in {A..Z}; do short "$letter" "$library/$letter.wav"; done
digits=(零 一 二 三 四 五 六 七 八 九)
for d in {0..9}; do short "${digits[$d]}" "$library/$d.wav"; done
for word in 区 百 十; do short "$word" "$library/$word.wav"; done

sentence() { speak "$2" "$dest/sound/$1.wav"; }
sentence 请主管到服务台 "请主管到服务台"
sentence 请服务员到服务台 "请服务员到服务台"
sentence 请网管到服务台 "请网管到服务台"
sentence 请清洁工到服务台 "请清洁工到服务台"
sentence 保管好个人物品 "请各位顾客保管好个人物品"
sentence 提醒引导顾客上网 "请服务员引导顾客上网"
sentence 首句播放 "请注意，"
sentence 尾句播放网管 "号机需要网管"
sentence 尾句播放服务员 "号机需要服务员"
sentence 客户呼叫购买饮料食品 "号机需要购买饮料食品"

# chime FREQ... OUT: one soft bell tone per frequency, one after the other.
chime() {
  local out=${*: -1} parts=() i=0
  for f in "${@:1:$#-1}"; do
    sox -n -r 22050 -c 1 -b 16 "$work/tone$i.wav" synth 0.35 sine "$f" fade l 0.01 0.35 0.3 vol 0.6
    parts+=("$work/tone$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$out" norm -3
}
# 前置播音: the "ding-dong" before every spoken call.
chime 880 660 "$dest/sound/前置播音.wav"
# 定时播放前置播音: a rising chime and a short notice before each timetable entry.
chime 523 659 784 "$work/rising.wav"
speak "定时广播" "$work/notice.wav"
sox "$work/rising.wav" "$work/notice.wav" "$dest/sound/定时播放前置播音.wav"

echo "clips written to $dest/sound"
