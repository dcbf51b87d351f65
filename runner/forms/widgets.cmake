# The classes of buttons, boxes, dates, pages, inputs, filter panels and base forms of
# portiva_forms (their registry rows are in widget_classes.cpp), and their tests. The zip
# controls write and read zip archives through libarchive.

target_sources(portiva_forms PRIVATE
  art_pict.cpp
  base_forms.cpp
  big_checker.cpp
  bound_control.cpp
  code_boxes.cpp
  command_buttons.cpp
  control_errors.cpp
  control_wrappers.cpp
  date_box.cpp
  date_picker.cpp
  drop_down_input.cpp
  ident_inputs.cpp
  article_inputs.cpp
  filter_panels.cpp
  flat_boxes.cpp
  form_pictures.cpp
  function_keys.cpp
  month_form.cpp
  page_frames.cpp
  pchar.cpp
  pos_menu_form.cpp
  price_box.cpp
  size_dialog.cpp
  win_title.cpp
  zip_controls.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
target_link_libraries(portiva_forms PRIVATE PkgConfig::LIBARCHIVE)

project_add_test(NAME portiva_form_widgets_test
  SOURCES input_boxes_test.cpp filter_panels_test.cpp common_controls_test.cpp
    input_controls_test.cpp size_dialog_test.cpp
  LIBS portiva_forms installation_samples Qt6::Test
  LABELS runner
  QT_MAIN)
