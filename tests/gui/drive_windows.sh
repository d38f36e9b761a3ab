#!/usr/bin/env bash
# Drives the real window program on a virtual screen, as a teacher would, and
# checks what it leaves on the disk:
#  - a run of a 50 x 50 data file chosen in the file dialog, its two-way table
#    first saved where it cannot be written (the box names that file) and
#    then where it can; 儲存結果 with the name the dialog completes, onto an
#    existing report only once the replacement is confirmed; a cancelled
#    選擇檔案 that leaves the report as it was; printing with no printer as a
#    PDF file; 匯出資料 as JSON and as a CSV table; the HTML report;
#  - the chart window opening its dialog at once, named after the file, not
#    closed by Esc, saving `chart.png` under the BMP filter as a PNG;
#  - a failed run whose partial report is marked and saved only after its
#    question; a recent file that is gone, which keeps the report before it;
#  - 開啟舊檔 on a Big5 file opening a UTF-8 copy, 開啟新檔 with no editor
#    but the desktop's opener; 批次分析 ending in a message that names the
#    folder and opens the school's page;
#  - then, with no LANG at all, a data file named on the command line that is
#    gone, the file dialogs, the boxes and 開啟新檔 with no opener at all.
# A message box is known by its caption, the window's; what it says is in the
# screenshots, each step's left in OUTPUT_DIR, and in the window's tests.
# Files are compared with what vodeza-cli writes for the same data files.
#
# Usage: drive_windows.sh VODEZA VODEZA_CLI OUTPUT_DIR
# Exit status 77 (skipped) when the virtual screen or its tools are missing.
set -euo pipefail

vodeza=$(realpath "$1")
cli=$(realpath "$2")
out=$(realpath -m "$3")

for tool in xvfb-run openbox xdotool import compare identify pdftotext iconv; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

if [[ -z ${DRIVE_WINDOWS_INSIDE:-} ]]; then
  rm -rf "$out"
  mkdir -p "$out"
  DRIVE_WINDOWS_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

examples=$(cd "$(dirname "$0")/../../examples" && pwd)
test_data=$(cd "$(dirname "$0")/../data" && pwd)
work=$out/work
mkdir -p "$work"
export XDG_CONFIG_HOME=$work/config  # recent files and folders of this run only
# The tools read the windows' Chinese names in UTF-8; the window program is
# given its own locale at each start.
unset LC_ALL LC_MESSAGES LANGUAGE VISUAL EDITOR
export LANG=C.UTF-8

# The desktop's opener, as the window finds it on the PATH: it records what
# it is asked to open. No text editor is on this PATH.
mkdir -p "$work/bin" "$work/no-opener"
opened=$work/opened.txt
: > "$opened"
cat > "$work/bin/xdg-open" << EOF
#!/bin/sh
echo "\$1" >> "$opened"
EOF
chmod +x "$work/bin/xdg-open"

caption='VODEZA for WINDOWS程式2.0版'
step=0

fail() {
  echo "FAILED: $*"
  import -window root "$out/failure.png" || true
  exit 1
}

# Waits up to 20 s for a command to succeed.
wait_for() {
  for _ in $(seq 1 100); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  return 1
}

# The windows shown whose name is exactly `name`, as _NET_WM_NAME gives it in
# UTF-8 (xdotool's search matches the Latin-1 WM_NAME, which cannot hold it).
windows_named() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2> /dev/null); do
    if [[ $(xdotool getwindowname "$id" 2> /dev/null) == "$1" ]]; then echo "$id"; fi
  done
}
shown() { windows_named "$1" | wc -l; }
at_least() { [[ $(shown "$1") -ge $2 ]]; }
at_most() { [[ $(shown "$1") -le $2 ]]; }
# A message box of the window: captioned as the main window, over it.
wait_box() { wait_for at_least "$caption" 2 || fail "no message box: $1"; }
wait_no_box() { wait_for at_most "$caption" 1 || fail "a message box stays open"; }
wait_window() { wait_for at_least "$1" 1 || fail "no window $1"; }

# A screenshot of the screen, numbered in the order taken.
shot() {
  step=$((step + 1))
  sleep 0.5
  import -window root "$out/$(printf '%02d' $step)-$1.png"
}

# Types a file name into the file dialog that has the focus and accepts it.
type_file_name() {
  sleep 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# A command of the main window's menus, the window brought up first.
menu() {
  xdotool windowactivate --sync "$main" 2> /dev/null || true
  xdotool key "$@"
}

# 匯出資料 with the filter KEY moves to (Down, End), under the name the
# filter gives: the filter below the name, then the name, placed by the
# window's geometry as xwininfo gives it. The screenshot is export-NAME-filter.
export_by_filter() {
  menu alt+e j
  wait_window '匯出資料'
  sleep 1
  local dialog left top
  dialog=$(windows_named '匯出資料' | sed -n 1p)
  left=$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {print $4}')
  top=$(xwininfo -id "$dialog" | awk '/Absolute upper-left Y/ {print $4}')
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((left + WIDTH / 2)) $((top + HEIGHT - 28)) click 1
  sleep 0.5
  xdotool key "$1" Return
  shot "export-$2-filter"
  xdotool mousemove $((left + WIDTH / 2)) $((top + HEIGHT - 57)) click 1
  xdotool key Return
}

same_but_date() { cmp <(sed 2d "$1") <(sed 2d "$2"); }

# A 50 x 50 data file: every examinee a different pattern of right answers.
data=$work/class50.txt
{
  printf '050 0 9 06 N\r\n'
  key=$(for i in $(seq 0 49); do printf '%d' $((i % 4 + 1)); done)
  printf '%s\r\n' "$key"
  printf '%s\r\n' "$(printf '4%.0s' $(seq 1 50))"
  printf 'class of fifty\r\n'
  for s in $(seq 1 50); do
    printf 'S%05d' "$s"
    for i in $(seq 0 49); do
      if (((i * 7 + s * 3) % 50 < 50 - s)); then
        printf '%d' $((i % 4 + 1))
      else
        printf '%d' $(((i + 1) % 4 + 1))
      fi
    done
    printf '\r\n'
  done
} > "$data"
cp "$test_data/letter.txt" "$work/letter.txt"
cp "$examples/class40.txt" "$work/big5.txt"
printf 'not a folder\n' > "$work/not-a-folder"
mkdir -p "$work/school"
"$cli" analyze "$data" --report "$work/expected.out" --gds "$work/class50.gds" \
  --json "$work/expected.json" --csv "$work/expected-csv" --xlsx "$work/expected.xlsx" > /dev/null
"$cli" analyze "$work/letter.txt" --report "$work/expected-letter.out" 2> /dev/null || true
"$cli" chart "$work/class50.gds" --out "$work/expected.bmp"
"$cli" chart "$work/class50.gds" --out "$work/expected.png"
"$cli" batch "$examples/classes/701.txt" "$examples/classes/702.txt" \
  "$examples/classes/703.txt" --out "$work/expected-school" > /dev/null

openbox > "$work/openbox.log" 2>&1 &
wm=$!
app=
trap 'kill $wm 2> /dev/null || true; [[ -z $app ]] || kill $app 2> /dev/null || true' EXIT
sleep 1

# Starts the window program in an environment (env's arguments before "--")
# with its own arguments (after it), and waits for its main window.
start() {
  local settings=()
  while [[ $1 != -- ]]; do
    settings+=("$1")
    shift
  done
  shift
  cd "$work"
  env "${settings[@]}" "$vodeza" "$@" > "$work/vodeza.log" 2>&1 &
  app=$!
  wait_window "$caption"
  sleep 1
  main=$(windows_named "$caption" | sed -n 1p)
}

stop() {
  kill "$app" 2> /dev/null || true
  wait "$app" 2> /dev/null || true
  app=
  sleep 0.5
}

# ---------------------------------------------------------------- zh_TW
start LANG=zh_TW.UTF-8 "PATH=$work/bin:/usr/bin:/bin" --
shot idle

# 執行 > 選擇檔案: the run, then its two-way table saved first where it
# cannot be written, then where it can.
menu alt+e f
wait_window '選擇分析資料檔'
shot open-dialog
type_file_name "$data"
wait_box "the offer of the two-way table"
shot offer
xdotool key Return
wait_window '儲存學生與試題雙向表'
shot graph-data-dialog
type_file_name "$work/not-a-folder/class50.gds"
wait_box "the graph data file's failure"
shot graph-data-failed
xdotool key Return
wait_window '儲存學生與試題雙向表'
type_file_name "$work/window"
wait_for test -s "$work/window.gds" || fail "the graph data file was not saved the second time"
cmp "$work/window.gds" "$work/class50.gds" || fail "the saved graph data file differs"
shot report

# 儲存結果: the name typed gets .out; the report as vodeza-cli writes it.
xdotool windowactivate --sync "$main"
menu alt+e s
wait_window '儲存結果'
shot save-dialog
type_file_name "$work/saved"
wait_for test -s "$work/saved.out" || fail "儲存結果 wrote nothing"
same_but_date "$work/saved.out" "$work/expected.out" || fail "the saved report differs"
shot saved

# An existing report is replaced only once Qt's question is answered 是.
printf 'old report\r\n' > "$work/existing.out"
menu alt+e s
wait_window '儲存結果'
type_file_name "$work/existing"
wait_for at_least '儲存結果' 2 || fail "no question before replacing a report"
shot replace-question
xdotool key Escape
sleep 1
xdotool key Escape
sleep 1
[[ $(cat "$work/existing.out") == $'old report\r' ]] || fail "a report was replaced without asking"
menu alt+e s
wait_window '儲存結果'
type_file_name "$work/existing"
wait_for at_least '儲存結果' 2 || fail "no question before replacing a report"
xdotool key y
wait_for sh -c "! grep -q 'old report' '$work/existing.out'" || fail "the confirmed replacement did not happen"
cmp "$work/existing.out" "$work/saved.out" || fail "the replaced report differs"

# A cancelled 選擇檔案, then 儲存結果 again: the same report.
menu alt+e f
wait_window '選擇分析資料檔'
xdotool key Escape
sleep 1
shot after-cancel
menu alt+e s
wait_window '儲存結果'
type_file_name "$work/again"
wait_for test -s "$work/again.out" || fail "儲存結果 after a cancel wrote nothing"
cmp "$work/saved.out" "$work/again.out" || fail "the report changed after a cancelled choice"

# Find an examinee, the report's end, the printer set-up: screenshots to look at.
xdotool windowactivate --sync "$main"
xdotool key ctrl+f
sleep 1
xdotool type --delay 20 "S00037"
shot find-dialog
xdotool key Return
sleep 1
shot found
xdotool key ctrl+End
shot end
moved=$(compare -metric AE "$out/$(printf '%02d' $((step - 1)))-found.png" \
  "$out/$(printf '%02d' $step)-end.png" null: 2>&1) || true
[[ $moved != 0 ]] || fail "Ctrl+End did not move the report view"
menu alt+f s
sleep 1.5
shot printer-setup
xdotool key Escape
sleep 1

# 列印結果 with no printer: the report printed as a PDF file.
if ! command -v lpstat > /dev/null || ! lpstat -p 2> /dev/null | grep -q .; then
  menu alt+e p
  wait_box "the offer to print to a PDF file"
  shot no-printer
  xdotool key Return
  wait_window '列印成 PDF 檔'
  shot pdf-dialog
  type_file_name "$work/printed"
  first_page() { [[ $(pdftotext -layout "$work/printed.pdf" - 2> /dev/null) == *第1頁* ]]; }
  wait_for first_page || fail "no PDF file printed with its first page"
  shot printed-to-pdf
fi

# 匯出資料: the JSON document, then the students' CSV table, as vodeza-cli's.
menu alt+e j
wait_window '匯出資料'
shot export-dialog
type_file_name "$work/export"
wait_for test -s "$work/export.json" || fail "匯出資料 wrote no JSON document"
cmp "$work/export.json" "$work/expected.json" || fail "the exported JSON document differs"
export_by_filter Down csv
wait_for test -s "$work/class50-students.csv" || fail "匯出資料 wrote no CSV table of the students"
cmp "$work/class50-students.csv" "$work/expected-csv/students.csv" || fail "the exported CSV table differs"
# The workbook, the last filter: the command line's but for its creation time.
export_by_filter End xlsx
wait_for test -s "$work/class50.xlsx" || fail "匯出資料 wrote no workbook"
python3 - "$work/class50.xlsx" "$work/expected.xlsx" << 'EOF_PY' || fail "the exported workbook differs"
import sys, zipfile
window, command_line = (zipfile.ZipFile(name) for name in sys.argv[1:])
assert window.namelist() == command_line.namelist()
for name in window.namelist():
    if name != "docProps/core.xml":
        assert window.read(name) == command_line.read(name), name
EOF_PY

# 匯出報告 (HTML): written, and handed to the desktop's opener.
menu alt+e h
wait_window '匯出報告 (HTML)'
type_file_name "$work/report"
wait_for grep -qx "file://$work/report.html" "$opened" || fail "the HTML report was not opened"

# 開啟圖檔: the chart window asks for its file at once, is named after it,
# stays at Esc, and saves chart.png under the BMP filter as a PNG.
menu alt+e o
wait_window '開啟圖檔'
shot chart-open-dialog
type_file_name "$work/window.gds"
wait_window '繪圖程式 - window.gds'
chart=$(windows_named '繪圖程式 - window.gds' | sed -n 1p)
shot chart
xdotool key Escape
sleep 1
at_least '繪圖程式 - window.gds' 1 || fail "Esc closed the chart window"
xdotool key ctrl+s
wait_window '儲存圖檔'
shot picture-dialog
type_file_name "$work/chart.png"
wait_for test -s "$work/chart.png" || fail "儲存圖檔 wrote nothing"
[[ $(head -c 4 "$work/chart.png" | od -An -tx1 | tr -d ' ') == 89504e47 ]] ||
  fail "chart.png saved under the BMP filter is no PNG"
difference=$(compare -metric AE "$work/chart.png" "$work/expected.png" null: 2>&1) || true
[[ $difference == 0 ]] || fail "the saved PNG differs from vodeza-cli chart in $difference pixels"
shot picture-saved
xdotool key ctrl+s
wait_window '儲存圖檔'
type_file_name "$work/chart"
wait_for test -s "$work/chart.bmp" || fail "儲存圖檔 gave a name without extension no .bmp"
[[ $(identify -format '%wx%h' "$work/chart.bmp") == $(identify -format '%wx%h' "$work/expected.bmp") ]] ||
  fail "the saved picture is not the whole chart"
difference=$(compare -metric AE "$work/chart.bmp" "$work/expected.bmp" null: 2>&1) || true
[[ $difference == 0 ]] || fail "the saved picture differs from vodeza-cli chart in $difference pixels"
xdotool key ctrl+plus
shot chart-zoomed
# Ctrl + wheel down three times: smaller than 100 %.
eval "$(xdotool getwindowgeometry --shell "$chart")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool keydown ctrl click 5 click 5 click 5 keyup ctrl
shot chart-wheel
xdotool key alt+s x
wait_for at_most '繪圖程式 - window.gds' 0 || fail "離開圖檔 left the chart window open"
xdotool windowactivate --sync "$main"

# A failed run: its partial report is marked, and saved only once its
# question is answered 是.
menu alt+e f
wait_window '選擇分析資料檔'
type_file_name "$work/letter.txt"
wait_box "the run's error"
shot run-error
xdotool key Return
wait_no_box
shot incomplete-report
menu alt+e s
wait_box "the question before saving an incomplete report"
shot incomplete-question
xdotool key Return
sleep 1.5
[[ $(shown '儲存結果') == 0 ]] || fail "an incomplete report was offered for saving without its question"
menu alt+e s
wait_box "the question before saving an incomplete report"
xdotool key y
wait_window '儲存結果'
type_file_name "$work/partial"
wait_for test -s "$work/partial.out" || fail "the partial report was not saved after 是"
same_but_date "$work/partial.out" "$work/expected-letter.out" || fail "the partial report differs"

# A recent file that is gone: the report before it stays, and so does the
# list but for the file.
cp "$data" "$work/gone.txt"
menu alt+e f
wait_window '選擇分析資料檔'
type_file_name "$work/gone.txt"
wait_box "the offer of the two-way table"
xdotool key Escape
wait_no_box
menu alt+e f
wait_window '選擇分析資料檔'
type_file_name "$data"
wait_box "the offer of the two-way table"
xdotool key Escape
wait_no_box
rm "$work/gone.txt"
menu alt+e r
shot recent-files
xdotool key 2
wait_box "the file that is gone"
shot missing-file
xdotool key Return
wait_no_box
shot report-kept
menu alt+e s
wait_window '儲存結果'
type_file_name "$work/kept"
wait_for test -s "$work/kept.out" || fail "儲存結果 after a missing file wrote nothing"
same_but_date "$work/kept.out" "$work/expected.out" || fail "a missing file changed the report"
! grep -q 'gone.txt' "$XDG_CONFIG_HOME/VODEZA/vodeza.conf" || fail "the file that is gone stays on the recent list"
menu alt+e r
shot recent-files-after
xdotool key Escape Escape

# 開啟舊檔 on a Big5 data file: its UTF-8 copy beside it, opened by the desktop.
menu alt+f o
wait_window '選擇分析資料檔'
type_file_name "$work/big5.txt"
wait_box "the word on the UTF-8 copy"
shot utf8-copy
xdotool key Return
wait_for grep -qx "$work/big5-UTF8.txt" "$opened" || fail "the UTF-8 copy was not opened"
cmp <(printf '\xef\xbb\xbf'; iconv -f CP950 -t UTF-8 "$work/big5.txt") "$work/big5-UTF8.txt" ||
  fail "the UTF-8 copy differs from the file"

# 開啟新檔 with no editor on the PATH: a new file where the user says, opened
# by the desktop.
menu alt+f n
wait_window '開啟新檔'
shot new-file-dialog
type_file_name "$work/new"
wait_for grep -qx "$work/new.txt" "$opened" || fail "the new file was not opened"
[[ -f $work/new.txt && ! -s $work/new.txt ]] || fail "the new file is not there, empty"

# 批次分析: the classes into a folder; the message at the end names it and
# opens the school's page.
menu alt+e b
wait_window '選擇各班的分析資料檔'
type_file_name "$examples/classes"
xdotool type --delay 20 '"701.txt" "702.txt" "703.txt"'
xdotool key Return
wait_window '選擇存放結果的資料夾'
shot batch-folder-dialog
type_file_name "$work/school"
wait_box "the end of the batch"
shot batch-done
xdotool key w
wait_for grep -qx "file://$work/school/school.html" "$opened" || fail "the school's page was not opened"
shot batch-status
for file in 701.out 702.out 703.out; do
  same_but_date "$work/school/$file" "$work/expected-school/$file" || fail "the batch's $file differs"
done
for file in classes.csv items.csv; do
  cmp "$work/school/$file" "$work/expected-school/$file" || fail "the batch's $file differs"
done

# 匯入試題作答表 with a whole grade's workbook: its class column named, each
# class's data file and the batch's files in one folder, as vodeza-cli import
# --class and batch write them.
mkdir -p "$work/grade"
"$cli" import "$examples/grade.xlsx" --class A --key row:2 --criterion N \
  --out "$work/expected-grade" > /dev/null
menu alt+f i
wait_window '匯入試題作答表'
type_file_name "$examples/grade.xlsx"
sleep 1
xdotool key alt+a
xdotool type --delay 20 'row:2'
xdotool key alt+e
xdotool type --delay 20 'N'
xdotool key alt+n
xdotool type --delay 20 'A'
shot grade-import
xdotool key alt+s
wait_window '選擇存放各班資料檔與分析結果的資料夾'
type_file_name "$work/grade"
wait_box "the end of the grade's batch"
shot grade-batch-done
xdotool key o
wait_for grep -qx "file://$work/grade" "$opened" || fail "the grade's folder was not opened"
for file in 701.txt 702.txt 703.txt; do
  cmp "$work/grade/$file" "$work/expected-grade/$file" || fail "the grade's $file differs"
done
"$cli" batch "$work/grade/701.txt" "$work/grade/702.txt" "$work/grade/703.txt" \
  --out "$work/expected-grade-school" > /dev/null
for file in classes.csv items.csv; do
  cmp "$work/grade/$file" "$work/expected-grade-school/$file" || fail "the grade's $file differs"
done
for file in 701.out 702.out 703.out; do
  same_but_date "$work/grade/$file" "$work/expected-grade-school/$file" ||
    fail "the grade's $file differs"
done
stop

# ---------------------------------------------------------------- no LANG
# A data file named on the command line that is gone: told, the window idle.
start -u LANG -u LC_ALL -u LC_MESSAGES -u LANGUAGE "PATH=$work/no-opener" -- "$work/nothere.txt"
wait_box "the data file named on the command line"
shot no-lang-missing-file
xdotool key Return
wait_no_box
shot no-lang-idle
menu alt+e f
wait_window '選擇分析資料檔'
shot no-lang-open-dialog
type_file_name "$work/letter.txt"
wait_box "the run's error"
xdotool key Return
wait_no_box
menu alt+e s
wait_box "the question before saving an incomplete report"
shot no-lang-incomplete-question
xdotool key y
wait_window '儲存結果'
type_file_name "$work/partial"
wait_for at_least '儲存結果' 2 || fail "no question before replacing a report"
shot no-lang-replace-question
xdotool key Escape
sleep 1
xdotool key Escape
wait_no_box
menu alt+f n
wait_box "that there is no editor"
shot no-lang-no-editor
xdotool key Return
wait_no_box
stop

echo "passed; screenshots in $out"
