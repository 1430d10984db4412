# The artwork is made by the project itself: a small program on the framework's software
# renderer draws every picture, and the build embeds its output as BinaryData.
set(QUORREL_ARTWORK
    QUORREL_Ui_Change_BG_4.png
    QUORREL_Ui_Change_BG_5_extended.png
    QUORREL_Ui_Change_BG_4_dbOct.png
    QUORREL_Ui_Change_BG_5_extended_dbOct.png
    QUORREL_glow_mask.png
    preset_closed_state_carat.png
    preset_open_state_selections_2.png
    new_knob_lines_3.png
    orb_on_3.png
    orb_shelf.png
    NEW_orb_pass_off_4.png
    NEW_orb_band_1_bell.png
    NEW_orb_band_2.png
    NEW_orb_band_3.png
    NEW_orb_band_4.png
    NEW_orb_band_5.png
    NEW_orb_band_6_bell.png)

juce_add_console_app(QuorrelArtGenerator PRODUCT_NAME "QuorrelArtGenerator")
file(GLOB QUORREL_GENERATOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/generator/*.cpp)
target_sources(QuorrelArtGenerator PRIVATE ${QUORREL_GENERATOR_SOURCES})
target_include_directories(QuorrelArtGenerator PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(QuorrelArtGenerator PRIVATE JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0)
target_link_libraries(QuorrelArtGenerator PRIVATE juce::juce_graphics
    juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)

set(QUORREL_ARTWORK_DIR ${CMAKE_BINARY_DIR}/artwork)
set(QUORREL_ARTWORK_FILES)
foreach(name IN LISTS QUORREL_ARTWORK)
    list(APPEND QUORREL_ARTWORK_FILES ${QUORREL_ARTWORK_DIR}/${name})
endforeach()

# The framework's binary-data step insists that its inputs exist when configuring;
# placeholders stand in until the generator has run.
file(MAKE_DIRECTORY ${QUORREL_ARTWORK_DIR})
foreach(f IN LISTS QUORREL_ARTWORK_FILES)
    if(NOT EXISTS ${f})
        file(TOUCH ${f})
    endif()
endforeach()

add_custom_command(OUTPUT ${QUORREL_ARTWORK_FILES}
    COMMAND QuorrelArtGenerator ${QUORREL_ARTWORK_DIR}
    DEPENDS QuorrelArtGenerator
    COMMENT "Drawing the artwork"
    VERBATIM)
add_custom_target(QuorrelArtwork DEPENDS ${QUORREL_ARTWORK_FILES})

juce_add_binary_data(QuorrelArt SOURCES ${QUORREL_ARTWORK_FILES})
# Re-embed whenever the pictures change, not only when the list of them does.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_QuorrelArt/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${QUORREL_ARTWORK_FILES})
set_target_properties(QuorrelArt PROPERTIES POSITION_INDEPENDENT_CODE ON)
