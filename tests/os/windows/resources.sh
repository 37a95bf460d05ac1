#!/usr/bin/env bash
# The programs' resources as Windows reads them (under Wine): the version
# resource in the edition's language (zepra U.S. English 0409, zepra-ru
# Russian 0419, both Unicode, code page 1200 = 04B0) with the product, a
# short description (Task Manager's name for the process), the project's
# version in its text and fixed parts, the copyright and the licence; a
# manifest that names the supported Windows versions, long paths and no
# elevation; an icon of 16, 32, 48 and 256 pixels in 32-bit colour, the
# 256 as PNG. objdump lists the resource types in the file.
# Arguments: the file_version tool, the folder of the programs, the project
# version, objdump. ZEPRA_EMULATOR runs the Windows programs.
set -u
tool=$1 programs=$2 version=$3 objdump=$4
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
copyright=$(sed -n 's/^Copyright (c) //p' "$(dirname "$0")/../../../LICENSE")
for program in zepra zepra-ru; do
  exe=$programs/$program.exe
  read_out=$(${ZEPRA_EMULATOR:-} "$tool" "$exe" 2>/dev/null | tr -d '\r')
  if [ "$program" = zepra ]; then
    expected="Translation=0409 04B0
ProductName=zepra
FileDescription=zepra coil designer
FileVersion=$version
ProductVersion=$version
CompanyName=zepra developers
LegalCopyright=Copyright (c) $copyright. MIT License: see LICENSE.txt
OriginalFilename=$program.exe
Comments=Licensed under the MIT License, as LICENSE.txt beside the program says."
  else
    expected="Translation=0419 04B0
ProductName=zepra
FileDescription=zepra-ru, расчет катушек
FileVersion=$version
ProductVersion=$version
CompanyName=zepra developers
LegalCopyright=Copyright (c) $copyright. Лицензия MIT: см. LICENSE.txt
OriginalFilename=$program.exe
Comments=Свободная программа под лицензией MIT (LICENSE.txt рядом с программой)."
  fi
  expected="$expected
FileVersion#=$version.0
Icon=16x16/32,32x32/32,48x48/32,256x256/32
IconData=ok"
  [ "$(printf '%s\n' "$read_out" | grep -v -e '^Manifest=')" = "$expected" ] ||
    fail "$program: the version resource reads
$read_out
wanted
$expected"
  printf '%s\n' "$read_out" | grep -q '^Manifest=[1-9]' || fail "$program: no manifest"
  # The resource types in the file: 3 icon, 14 icon group, 16 version, 24 manifest.
  types=$("$objdump" -p "$exe" | sed -n 's/^0[0-9a-f][0-9a-f]   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
  [ "$types" = "3 e 10 18 " ] || fail "$program: resource types $types"
  for text in 'longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<' \
      '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
      '<requestedExecutionLevel level="asInvoker"'; do
    grep -qF -- "$text" "$exe" || fail "$program: the manifest lacks $text"
  done
  [ "$failed" = 0 ] && echo "ok   $program: version $version, its language, manifest, icon sizes"
done
exit $failed
