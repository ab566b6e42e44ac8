# The native side of the page tests' online duel (web/test/zv_duel_probe.cpp):
# the same session and computer player over ENet, in bin/ beside the client.
add_executable(zv_duel_probe ${PROJECT_SOURCE_DIR}/web/test/zv_duel_probe.cpp)
target_compile_options(zv_duel_probe PRIVATE ${ZV_WARNINGS})
target_link_libraries(zv_duel_probe PRIVATE zv_net)
set_target_properties(zv_duel_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
