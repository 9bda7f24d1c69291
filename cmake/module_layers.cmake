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

# ilvo_render, from the bottom up: the device, the swapchain and its
# screenshots, the sky, the forward renderer, and the characters it draws.
set(ILVO_RENDER_MODULES vk_context swapchain atmosphere renderer characters)
set(ILVO_LAYER_vk_context ${ILVO_CORE_MODULES})
set(ILVO_LAYER_swapchain ${ILVO_CORE_MODULES} vk_context)
set(ILVO_LAYER_atmosphere ${ILVO_CORE_MODULES} vk_context swapchain)
set(ILVO_LAYER_renderer ${ILVO_CORE_MODULES} vk_context swapchain atmosphere)
set(ILVO_LAYER_characters ${ILVO_CORE_MODULES} vk_context swapchain atmosphere renderer)

# ilvo_client and the executable, from the bottom up: the network session
# (no window, no device), the user interface's drawing kit, the heads-up
# display that reads the session, and the executable that drives them all.
# Of the server, the client includes only its start-up, in main: a rule both
# sides need sits below both.
set(ILVO_CLIENT_MODULES session ui hud main)
set(ILVO_LAYER_session ${ILVO_CORE_MODULES} net)
set(ILVO_LAYER_ui ${ILVO_CORE_MODULES} ${ILVO_RENDER_MODULES})
set(ILVO_LAYER_hud ${ILVO_CORE_MODULES} ${ILVO_RENDER_MODULES} session ui)
set(ILVO_LAYER_main ${ILVO_CORE_MODULES} net server ${ILVO_RENDER_MODULES} session ui hud)

set(ILVO_MODULES ${ILVO_CORE_MODULES} net server ${ILVO_RENDER_MODULES} ${ILVO_CLIENT_MODULES})

# Modules that tests, tools and a headless client link without a window or a
# GPU: none of their files may include GLFW or Vulkan.
set(ILVO_DEVICE_FREE_MODULES ${ILVO_CORE_MODULES} net server session)
set(ILVO_DEVICE_HEADERS GLFW/ vulkan/)
