# The game's layer table with one pair of core modules allowed both ways.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/module_layers.cmake)
list(APPEND ILVO_LAYER_construction game)
