# VST3 and Standalone always; AAX only with Avid's SDK, which is not public:
#   cmake -DQUORREL_AAX_SDK_PATH=/path/to/aax-sdk ...
set(QUORREL_AAX_SDK_PATH "" CACHE PATH "Path to Avid's AAX SDK; adds the AAX format when set")
set(QUORREL_FORMATS VST3 Standalone)

if(QUORREL_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${QUORREL_AAX_SDK_PATH}")
    list(APPEND QUORREL_FORMATS AAX)
    message(STATUS "Quorrel: AAX format enabled with the SDK at ${QUORREL_AAX_SDK_PATH}")
else()
    message(STATUS "Quorrel: AAX format off (pass -DQUORREL_AAX_SDK_PATH=<AAX SDK> to add it)")
endif()

# Host name of the logo link's product page ("https://<host>/all-plugins").
set(QUORREL_WEBSITE_HOST "quorrel.example.com" CACHE STRING "Host name of the maker's web site")
