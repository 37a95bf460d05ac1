#!/usr/bin/env bash
# The programs' resources as Windows reads them (under Wine): the version
# resource with the product, each edition's description, the project's
# version in its text and fixed parts, the copyright and the licence; a
# manifest that names the supported Windows versions, long paths and no
# elevation; an icon. objdump lists the resource types in the file.
# Arguments: the file_version tool, the folder of the programs, the project
# version, objdump. ZEPRA_EMULATOR runs the Windows programs.
set -u
tool=$1 programs=$2 version=$3 objdump=$4
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
for pair in "zepra:English" "zepra-ru:Russian"; do
  program=${pair%%:*}
  edition=${pair#*:}
  exe=$programs/$program.exe
  read_out=$(${ZEPRA_EMULATOR:-} "$tool" "$exe" 2>/dev/null | tr -d '\r')
  expected="ProductName=zepra
FileDescription=$program: multi-layer air-core coil designer ($edition edition)
FileVersion=$version
ProductVersion=$version
CompanyName=zepra developers
LegalCopyright=Copyright (c) $(sed -n 's/^Copyright (c) //p' "$(dirname "$0")/../../../LICENSE"). MIT License: see LICENSE.txt
OriginalFilename=$program.exe
Comments=Licensed under the MIT License, as LICENSE.txt beside the program says.
FileVersion#=$version.0"
  [ "$(printf '%s\n' "$read_out" | grep -v -e '^Manifest=' -e '^Icon=')" = "$expected" ] ||
    fail "$program: the version resource reads
$read_out
wanted
$expected"
  printf '%s\n' "$read_out" | grep -q '^Manifest=[1-9]' || fail "$program: no manifest"
  printf '%s\n' "$read_out" | grep -q '^Icon=yes' || fail "$program: no icon"
  # The resource types in the file: 3 icon, 14 icon group, 16 version, 24 manifest.
  types=$("$objdump" -p "$exe" | sed -n 's/^0[0-9a-f][0-9a-f]   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
  [ "$types" = "3 e 10 18 " ] || fail "$program: resource types $types"
  for text in 'longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<' \
      '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
      '<requestedExecutionLevel level="asInvoker"'; do
    grep -qF -- "$text" "$exe" || fail "$program: the manifest lacks $text"
  done
  [ "$failed" = 0 ] && echo "ok   $program: version $version, manifest, icon"
done
exit $failed
