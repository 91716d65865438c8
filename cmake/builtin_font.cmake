# The engine's fonts, converted at build time from DejaVu Sans (fonts-dejavu-core) by
# kxfontconv (tools/fontconv): assets/fonts/default.mvec in the build tree, and the same bytes
# carried in the program as the built-in font (FW51::kBuiltinFont, read by sprites/vec_font.cpp).
find_file(KX_DEJAVU_SANS DejaVuSans.ttf
  PATHS /usr/share/fonts/truetype/dejavu
  NO_DEFAULT_PATH REQUIRED)

set(kx_font_out ${CMAKE_BINARY_DIR}/generated/fonts)
set(KX_DEFAULT_FONT ${CMAKE_BINARY_DIR}/assets/fonts/default.mvec)
add_custom_command(
  OUTPUT ${kx_font_out}/builtin_font.cpp ${KX_DEFAULT_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kx_font_out} ${CMAKE_BINARY_DIR}/assets/fonts
  COMMAND kxfontconv --cpp ${kx_font_out}/builtin_font.cpp FW51::kBuiltinFont
          ${KX_DEJAVU_SANS} ${KX_DEFAULT_FONT}
  DEPENDS kxfontconv ${KX_DEJAVU_SANS}
  COMMENT "Converting DejaVu Sans to the engine's vector font"
  VERBATIM)
target_sources(kxlib_sprites PRIVATE ${kx_font_out}/builtin_font.cpp)

if(TARGET kxlib_sprites_tests)
  # The glyph comparison renders the same face through FreeType; the font test reads the file.
  target_compile_definitions(kxlib_sprites_tests PRIVATE
    KX_DEJAVU_SANS="${KX_DEJAVU_SANS}" KX_DEFAULT_FONT="${KX_DEFAULT_FONT}")
endif()
