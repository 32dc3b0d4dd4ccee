#!/usr/bin/env bash
# The default clip library: every clip the seat speech and the factory settings name exists,
# is 22050 Hz mono 16-bit WAV, and each library clip is shorter than its 0.6 s turn.
# Args: path of vexo, source dir, build dir.
set -euo pipefail
src=$2
source "$(dirname "$0")/lib_need.sh"
need_commands espeak-ng sox soxi
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
bash "$src/scripts/make_clips.sh" "$dest" >/dev/null

fail=0
check() {  # check FILE MAX_SECONDS
  local f=$1 max=$2
  if [[ ! -s $f ]]; then echo "missing: $f"; fail=1; return; fi
  local rate channels bits length
  rate=$(soxi -r "$f"); channels=$(soxi -c "$f"); bits=$(soxi -b "$f"); length=$(soxi -D "$f")
  [[ $rate == 22050 && $channels == 1 && $bits == 16 ]] ||
    { echo "format of $f: $rate Hz, $channels ch, $bits bit"; fail=1; }
  awk -v l="$length" -v m="$max" 'BEGIN { exit !(l > 0.05 && l < m) }' ||
    { echo "length of $f: $length s (limit $m)"; fail=1; }
}
for name in {A..Z} {0..9} 区 百 十; do check "$dest/sound/真人语音/$name.wav" 0.6; done
for name in 请主管到服务台 请服务员到服务台 请网管到服务台 请清洁工到服务台 保管好个人物品 \
  提醒引导顾客上网 首句播放 尾句播放网管 尾句播放服务员 客户呼叫购买饮料食品 前置播音 \
  定时播放前置播音; do
  check "$dest/sound/$name.wav" 10
done
count=$(find "$dest/sound" -name '*.wav' | wc -l)
[[ $count == 51 ]] || { echo "expected 51 clips, found $count"; fail=1; }
exit $fail
