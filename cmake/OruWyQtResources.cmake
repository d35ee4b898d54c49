# The Qt utility library's compiled-in resources and generated code, included by its
# target's directory: the icon fonts, the Font Awesome icon names, the theme's fonts and
# its Controls 2 style, the QML library's fonts and its component module. Sets
# ORU_WY_QT_RESOURCES (sources and objects of OruWyQt) and ORU_WY_QT_GENERATED_INCLUDE
# (the folder of the generated headers).
# The fonts come from Debian's font packages (scripts/install-deps); the large ones are
# compiled with qt5_add_big_resources, straight into an object file.

# Debian's python3-fonttools is installed for Debian's own interpreter, not for one
# that comes first on PATH.
find_program(ORU_FONTTOOLS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(ORU_ROBOTO_FONTS_DIR /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF)
set(ORU_JETBRAINS_MONO_FONTS_DIR /usr/share/fonts/truetype/jetbrains-mono)
set(ORU_FONT_AWESOME_DIR /usr/share/fonts-font-awesome)

set(oru_icons_dir ${CMAKE_CURRENT_SOURCE_DIR}/Icons/Qt)
set(oru_theme_dir ${CMAKE_CURRENT_SOURCE_DIR}/Themes/Qml/Wyn)
set(ORU_WY_QT_GENERATED_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(ORU_WY_QT_RESOURCES)

function(oru_require_file path package)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: install the Debian package ${package} (scripts/install-deps)")
  endif()
endfunction()

# FontAwesome::Type, from the icon names of Font Awesome's style sheet.
set(font_awesome_css ${ORU_FONT_AWESOME_DIR}/css/font-awesome.css)
set(font_awesome_types ${ORU_WY_QT_GENERATED_INCLUDE}/Oru/Icons/Qt/FontAwesomeTypes.h)
oru_require_file(${font_awesome_css} fonts-font-awesome)
add_custom_command(OUTPUT ${font_awesome_types}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORU_WY_QT_GENERATED_INCLUDE}/Oru/Icons/Qt
  COMMAND ${ORU_FONTTOOLS_PYTHON} ${oru_icons_dir}/Fonts/make-font-awesome-types.py ${font_awesome_css} ${font_awesome_types}
  DEPENDS ${oru_icons_dir}/Fonts/make-font-awesome-types.py ${font_awesome_css}
  COMMENT "Generating the Font Awesome icon names" VERBATIM)
list(APPEND ORU_WY_QT_RESOURCES ${font_awesome_types})

# The icon fonts: the system's own, built with a glyph at each value of Icons::Type,
# and Font Awesome's TrueType file.
set(icon_fonts_dir ${CMAKE_CURRENT_BINARY_DIR}/IconFonts)
set(font_awesome_ttf ${ORU_FONT_AWESOME_DIR}/fonts/fontawesome-webfont.ttf)
oru_require_file(${font_awesome_ttf} fonts-font-awesome)
file(MAKE_DIRECTORY ${icon_fonts_dir})
add_custom_command(OUTPUT ${icon_fonts_dir}/oru-icons.ttf
  COMMAND ${ORU_FONTTOOLS_PYTHON} ${oru_icons_dir}/Fonts/make-icon-font.py ${oru_icons_dir}/Icons.h ${icon_fonts_dir}/oru-icons.ttf
  DEPENDS ${oru_icons_dir}/Fonts/make-icon-font.py ${oru_icons_dir}/Icons.h
  COMMENT "Building the icon font oru-icons.ttf" VERBATIM)
add_custom_command(OUTPUT ${icon_fonts_dir}/fontawesome-webfont.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${font_awesome_ttf} ${icon_fonts_dir}/fontawesome-webfont.ttf
  DEPENDS ${font_awesome_ttf} VERBATIM)
configure_file(${oru_icons_dir}/Fonts/IconFonts.qrc ${icon_fonts_dir}/IconFonts.qrc COPYONLY)
qt5_add_big_resources(icon_font_objects ${icon_fonts_dir}/IconFonts.qrc)
list(APPEND ORU_WY_QT_RESOURCES ${icon_font_objects})

# The theme's fonts: Debian's Roboto as it is, and JetBrains Mono renamed to the family
# RobotoMono (Debian has no Roboto Mono), each style under the name RobotoMono-<style>.ttf.
set(theme_fonts_dir ${CMAKE_CURRENT_BINARY_DIR}/WynFonts)
file(MAKE_DIRECTORY ${theme_fonts_dir})
foreach(style Black BlackItalic Bold BoldItalic Italic Light LightItalic Medium MediumItalic Regular Thin ThinItalic)
  set(source ${ORU_ROBOTO_FONTS_DIR}/Roboto-${style}.ttf)
  oru_require_file(${source} fonts-roboto-unhinted)
  add_custom_command(OUTPUT ${theme_fonts_dir}/Roboto-${style}.ttf
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${theme_fonts_dir}/Roboto-${style}.ttf
    DEPENDS ${source} VERBATIM)
endforeach()
foreach(style Bold BoldItalic Italic Light LightItalic Medium MediumItalic Regular Thin ThinItalic)
  set(source ${ORU_JETBRAINS_MONO_FONTS_DIR}/JetBrainsMono-${style}.ttf)
  oru_require_file(${source} fonts-jetbrains-mono)
  add_custom_command(OUTPUT ${theme_fonts_dir}/RobotoMono-${style}.ttf
    COMMAND ${ORU_FONTTOOLS_PYTHON} ${oru_theme_dir}/Fonts/rename-font-family.py
            ${source} "JetBrains Mono" RobotoMono ${theme_fonts_dir}/RobotoMono-${style}.ttf
    DEPENDS ${oru_theme_dir}/Fonts/rename-font-family.py ${source} VERBATIM)
endforeach()
configure_file(${oru_theme_dir}/Fonts/WynFonts.qrc ${theme_fonts_dir}/WynFonts.qrc COPYONLY)
qt5_add_big_resources(theme_font_objects ${theme_fonts_dir}/WynFonts.qrc)
list(APPEND ORU_WY_QT_RESOURCES ${theme_font_objects})

# The Controls 2 style, one QML file per control.
qt5_add_resources(theme_style_sources ${oru_theme_dir}/WynStyle.qrc)
list(APPEND ORU_WY_QT_RESOURCES ${theme_style_sources})

# The QML library's fonts, DINOT and DINOT-Black: Debian's Roboto Regular and Black
# renamed to those families (the commercial files are not in Debian). Roboto Black names
# its family both "Roboto Black" and "Roboto", so it is renamed in two passes.
set(oru_wy_qml_dir ${CMAKE_CURRENT_SOURCE_DIR}/Wy/Qml/Core)
set(wy_core_fonts_dir ${CMAKE_CURRENT_BINARY_DIR}/WyCoreFonts)
file(MAKE_DIRECTORY ${wy_core_fonts_dir})
set(rename_font_family ${oru_theme_dir}/Fonts/rename-font-family.py)
add_custom_command(OUTPUT ${wy_core_fonts_dir}/DINOT.otf
  COMMAND ${ORU_FONTTOOLS_PYTHON} ${rename_font_family}
          ${ORU_ROBOTO_FONTS_DIR}/Roboto-Regular.ttf Roboto DINOT ${wy_core_fonts_dir}/DINOT.otf
  DEPENDS ${rename_font_family} ${ORU_ROBOTO_FONTS_DIR}/Roboto-Regular.ttf VERBATIM)
add_custom_command(OUTPUT ${wy_core_fonts_dir}/DINOT-Black.otf
  COMMAND ${ORU_FONTTOOLS_PYTHON} ${rename_font_family}
          ${ORU_ROBOTO_FONTS_DIR}/Roboto-Black.ttf "Roboto Black" DINOT-Black ${wy_core_fonts_dir}/DINOT-Black-pass1.ttf
  COMMAND ${ORU_FONTTOOLS_PYTHON} ${rename_font_family}
          ${wy_core_fonts_dir}/DINOT-Black-pass1.ttf Roboto DINOT-Black ${wy_core_fonts_dir}/DINOT-Black.otf
  DEPENDS ${rename_font_family} ${ORU_ROBOTO_FONTS_DIR}/Roboto-Black.ttf VERBATIM)
configure_file(${oru_wy_qml_dir}/Fonts/oru_wy_core_fonts.qrc ${wy_core_fonts_dir}/oru_wy_core_fonts.qrc COPYONLY)
qt5_add_resources(wy_core_font_sources ${wy_core_fonts_dir}/oru_wy_core_fonts.qrc)
list(APPEND ORU_WY_QT_RESOURCES ${wy_core_font_sources})

# The component module "Oru.Wy.Qml" 1.0, with a placeholder logo drawn at build time.
set(ORU_WY_QML_MODULE_DIR ${oru_wy_qml_dir}/Module)
set(ORU_WY_QML_LOGO ${CMAKE_CURRENT_BINARY_DIR}/WyCoreQml/MakerLogo.png)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/WyCoreQml)
add_custom_command(OUTPUT ${ORU_WY_QML_LOGO}
  COMMAND ${ORU_FONTTOOLS_PYTHON} ${ORU_WY_QML_MODULE_DIR}/make-logo.py ${ORU_WY_QML_LOGO}
  DEPENDS ${ORU_WY_QML_MODULE_DIR}/make-logo.py VERBATIM)
configure_file(${ORU_WY_QML_MODULE_DIR}/oru_wy_core_qml_imports.qrc.in
  ${CMAKE_CURRENT_BINARY_DIR}/WyCoreQml/oru_wy_core_qml_imports.qrc @ONLY)
qt5_add_resources(wy_core_qml_sources ${CMAKE_CURRENT_BINARY_DIR}/WyCoreQml/oru_wy_core_qml_imports.qrc)
list(APPEND ORU_WY_QT_RESOURCES ${wy_core_qml_sources})
