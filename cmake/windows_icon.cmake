# The programs' icon, drawn here: a coil of copper wire wound on a grey
# form, 32 x 32 pixels in 32-bit colour with alpha. It is written as the
# two resources an icon is (RT_ICON, type 3: the bitmap; RT_GROUP_ICON,
# type 14: its directory) with their data inline in a resource script, so
# that no binary file and no tool beyond the resource compiler is needed.
#
# zepra_write_icon_rc(FILE): writes the resource script FILE, resource
# id 1 (the icon Explorer shows for the program).

# The colour of the pixel at column X, row Y (0-31, from the top left), as
# 0xAARRGGBB.
function(zepra_icon_pixel x y out)
  set(colour 0x00000000)
  # The form: a rod through the coil, lit from above.
  if(y GREATER_EQUAL 14 AND y LESS_EQUAL 17 AND x GREATER_EQUAL 1 AND x LESS_EQUAL 30)
    if(y EQUAL 14)
      set(colour 0xFFD0D0D0)
    elseif(y EQUAL 17)
      set(colour 0xFF707070)
    else()
      set(colour 0xFFA0A0A0)
    endif()
  endif()
  # The winding: turns of copper three pixels wide, a dark gap between
  # them, lighter at the top of the cylinder, darker at its bottom.
  if(x GREATER_EQUAL 7 AND x LESS_EQUAL 24 AND y GREATER_EQUAL 6 AND y LESS_EQUAL 25)
    math(EXPR turn "(${x} - 7) % 3")
    if(turn EQUAL 2)
      set(colour 0xFF5A2E10)
    elseif(y LESS_EQUAL 9)
      set(colour 0xFFF0B070)
    elseif(y GREATER_EQUAL 22)
      set(colour 0xFF8A4A1E)
    else()
      set(colour 0xFFC87533)
    endif()
  endif()
  # The two leads.
  if((x EQUAL 7 OR x EQUAL 24) AND y GREATER_EQUAL 26 AND y LESS_EQUAL 30)
    set(colour 0xFFC87533)
  endif()
  set(${out} ${colour} PARENT_SCOPE)
endfunction()

function(zepra_write_icon_rc file)
  set(pixels "")
  set(mask "")
  # A bitmap's rows go from the bottom up.
  foreach(y RANGE 31 0 -1)
    set(row "")
    set(bits 0)
    foreach(x RANGE 0 31)
      zepra_icon_pixel(${x} ${y} colour)
      string(APPEND row " ${colour}L,")
      # The mask: 1 where the pixel is transparent, the leftmost pixel in
      # the highest bit of each byte, the bytes in order (a little-endian
      # 32-bit value).
      if(colour STREQUAL "0x00000000")
        math(EXPR byte "${x} / 8")
        math(EXPR bit "${byte} * 8 + 7 - ${x} % 8")
        math(EXPR bits "${bits} | (1 << ${bit})")
      endif()
    endforeach()
    string(APPEND pixels "  ${row}\n")
    math(EXPR bits "${bits}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND mask " ${bits}L,")
  endforeach()
  string(REGEX REPLACE ",$" "" mask "${mask}")
  set(image_bytes 4224)   # 32 x 32 x 4 colour bytes, 32 x 4 mask bytes
  set(resource_bytes 4264)  # and the 40 bytes of the bitmap header
  file(WRITE ${file}
       "// The icon, drawn by cmake/windows_icon.cmake.\n"
       "1 3\nBEGIN\n"
       "  // BITMAPINFOHEADER: size, width, height (colour and mask), planes,\n"
       "  // bits per pixel, no compression, image size, four zeros.\n"
       "  40L, 32L, 64L, 1, 32, 0L, ${image_bytes}L, 0L, 0L, 0L, 0L,\n"
       "${pixels}"
       " ${mask}\n"
       "END\n"
       "1 14\nBEGIN\n"
       "  // GRPICONDIR: reserved, type 1 (icon), one image; its entry: 32 x 32,\n"
       "  // no palette, one plane, 32 bits, its size, resource id 1.\n"
       "  0, 1, 1, 0x2020, 0, 1, 32, ${resource_bytes}L, 1\n"
       "END\n")
endfunction()
