# JUCE 7.0.5's VST3 wrapper copies every input bus's channel mapping by value on each process
# call, a heap allocation on the audio thread; JUCE 7.0.6 takes a reference there. The VST3
# wrapper is compiled against a copy of that one header with the reference, found ahead of
# Debian's module tree; every other header still comes from the tree.
include_guard(GLOBAL)

set(veltrane_vst3_fix_dir "${CMAKE_BINARY_DIR}/juce_vst3_fix")
set(veltrane_vst3_common "juce_audio_processors/format_types/juce_VST3Common.h")
file(READ "${JUCE_MODULES_DIR}/${veltrane_vst3_common}" veltrane_vst3_text)
set(veltrane_mapping_copy "const auto mapping = map[busIndex];")
string(FIND "${veltrane_vst3_text}" "${veltrane_mapping_copy}" veltrane_mapping_at)

if(veltrane_mapping_at EQUAL -1)
    message(STATUS "JUCE's VST3 wrapper no longer copies channel mappings; no fix needed")
else()
    string(REPLACE "${veltrane_mapping_copy}" "const auto& mapping = map[busIndex];"
        veltrane_vst3_text "${veltrane_vst3_text}")
    file(WRITE "${veltrane_vst3_fix_dir}/staging/juce_VST3Common.h" "${veltrane_vst3_text}")
    # Copied only when it differs, so a re-configure does not rebuild the wrapper.
    configure_file("${veltrane_vst3_fix_dir}/staging/juce_VST3Common.h"
        "${veltrane_vst3_fix_dir}/include/${veltrane_vst3_common}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${JUCE_MODULES_DIR}/${veltrane_vst3_common}")
    target_include_directories(Veltrane_VST3 BEFORE PRIVATE "${veltrane_vst3_fix_dir}/include")
endif()
