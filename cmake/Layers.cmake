# The source folders in layer order, lowest first. A folder may include its own
# headers and those of any folder before it, never of a folder after it.
# Folders joined by "|" are peers: neither includes the other.
# src/CMakeLists.txt adds the folders in this order; scripts/check-layers.cmake
# (the CTest test "layers") checks the #include lines of src/ against it.
set(TESSARIN_LAYERS
  platform/files platform/text platform/db platform/settings platform/msgbox platform/forms platform/dialogs platform/grid
  platform/print platform/sheet
  common
  data
  print
  setup candidates examday anonymise marks "summaries|statistics|transfer"
  mainwin
  app)
