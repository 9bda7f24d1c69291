# Every library comes from Debian's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(fmt REQUIRED)
find_package(tomlplusplus REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
find_package(TinyGLTF REQUIRED)
find_package(libjpeg-turbo REQUIRED)
find_package(nlohmann_json REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
if(ILVO_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ILVO_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The renderer: Vulkan through the system loader, GLFW for the window surface,
# glslc and spirv-val for the shaders, libspng and TurboJPEG for screenshots.
find_package(Vulkan REQUIRED COMPONENTS glslc)
find_package(glfw3 REQUIRED)
find_program(ILVO_SPIRV_VAL spirv-val REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
