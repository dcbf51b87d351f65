# The designer's main window, design surface, rulers and selection frame (included from
# CMakeLists.txt of this folder).
add_library(designer_main STATIC
  design_picture.cpp
  ed_ruler.cpp
  edit_frame.cpp
  file_dialogs.cpp
  focus_area.cpp
  main_form.cpp
  template_list_model.cpp
  tool_icons.cpp
  tool_icons.qrc
)
target_link_libraries(designer_main PUBLIC designer_ui designer_render Qt6::Widgets)

project_add_test(NAME designer_main_test
  SOURCES
    ed_ruler_test.cpp
    edit_frame_test.cpp
    main_form_test.cpp
  LIBS designer_main Qt6::Test
  LABELS designer
  QT_MAIN)
