# The game's layer table with one pair of client modules allowed both ways.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/module_layers.cmake)
list(APPEND ILVO_LAYER_hud main)
