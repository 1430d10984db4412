# The plug-in's shared-code target is the one static library of the project: the framework's
# modules and all of engine/, processor/ and editor/ are compiled into it once, and the VST3,
# the standalone, the tests and the benchmarks all link it.
juce_add_plugin(Quorrel
    PRODUCT_NAME "Quorrel"
    COMPANY_NAME "VESKAR AUDIO"
    BUNDLE_ID "com.VESKARAUDIO.QUORREL"
    VERSION 1.0.0
    PLUGIN_MANUFACTURER_CODE Vskr
    PLUGIN_CODE Qorl
    FORMATS ${QUORREL_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx EQ
    AAX_CATEGORY AAX_ePlugInCategory_EQ)

file(GLOB_RECURSE QUORREL_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/editor/*.cpp)
target_sources(Quorrel PRIVATE ${QUORREL_SOURCES})
target_include_directories(Quorrel PUBLIC ${CMAKE_SOURCE_DIR})
quorrel_enable_warnings(Quorrel)

target_compile_definitions(Quorrel PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    QUORREL_WEBSITE_HOST="${QUORREL_WEBSITE_HOST}")

target_link_libraries(Quorrel
    PRIVATE
        QuorrelArt
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

# Tests and benchmarks see the framework's headers and definitions exactly as the shared code
# was compiled with them, and link the compiled library instead of compiling the modules again.
function(quorrel_link_shared_code target)
    target_link_libraries(${target} PRIVATE Quorrel QuorrelArt)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Quorrel,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<FILTER:$<TARGET_GENEX_EVAL:Quorrel,$<TARGET_PROPERTY:Quorrel,COMPILE_DEFINITIONS>>,EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE>)
    quorrel_enable_warnings(${target})
endfunction()
