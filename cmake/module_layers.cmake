# The layers of the game's modules (the folders under src/) as a table: for
# each module, the other modules its files may include. The layers point one
# way, downwards, so two modules never include each other; ModuleLayers in
# the tests checks every include of src/ against this table.
#
# ilvo_core: data and rules, from the bottom up. The wire formats (protocol)
# stand above the piece catalogue they carry; the World hub and every rule
# over it (game) stand above the construction and production parts and take
# the requests as protocol decodes them.
set(ILVO_CORE_MODULES
  common items skills crafting scene sim db policy construction production protocol game)
set(ILVO_LAYER_common)
set(ILVO_LAYER_items common)
set(ILVO_LAYER_skills common)
set(ILVO_LAYER_crafting common items skills)
set(ILVO_LAYER_scene common)
set(ILVO_LAYER_sim common scene)
set(ILVO_LAYER_db common)
set(ILVO_LAYER_policy common scene sim)
set(ILVO_LAYER_construction common items skills crafting scene sim db)
set(ILVO_LAYER_production common items skills crafting scene sim db construction)
set(ILVO_LAYER_protocol common items skills crafting scene sim construction)
set(ILVO_LAYER_game common items skills crafting scene sim db construction production protocol)

# ilvo_net: the connection layer knows nothing of the game.
set(ILVO_LAYER_net common)

# ilvo_server: the server loop, over the core and the connection layer.
set(ILVO_LAYER_server ${ILVO_CORE_MODULES} net)

# ilvo_render: the core and one another.
set(ILVO_RENDER_MODULES vk_context swapchain renderer atmosphere characters)
foreach(module IN LISTS ILVO_RENDER_MODULES)
  set(ILVO_LAYER_${module} ${ILVO_CORE_MODULES} ${ILVO_RENDER_MODULES})
endforeach()

# ilvo_client and the executable: everything.
set(ILVO_CLIENT_MODULES ui hud main)
foreach(module IN LISTS ILVO_CLIENT_MODULES)
  set(ILVO_LAYER_${module} ${ILVO_CORE_MODULES} net server ${ILVO_RENDER_MODULES} ${ILVO_CLIENT_MODULES})
endforeach()

set(ILVO_MODULES ${ILVO_CORE_MODULES} net server ${ILVO_RENDER_MODULES} ${ILVO_CLIENT_MODULES})

# Modules that tests, tools and a headless client link without a window or a
# GPU: none of their files may include GLFW or Vulkan.
set(ILVO_DEVICE_FREE_MODULES ${ILVO_CORE_MODULES} net server)
set(ILVO_DEVICE_HEADERS GLFW/ vulkan/)
