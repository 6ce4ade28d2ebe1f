# Debian's recastnavigation package ships headers and libraries only.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(RECAST_LIBRARY Recast)
find_library(DETOUR_LIBRARY Detour)
find_library(DETOURCROWD_LIBRARY DetourCrowd)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Recast REQUIRED_VARS RECAST_INCLUDE_DIR RECAST_LIBRARY DETOUR_LIBRARY
                                                        DETOURCROWD_LIBRARY)
if(Recast_FOUND AND NOT TARGET Recast::Recast)
    add_library(Recast::Recast UNKNOWN IMPORTED)
    set_target_properties(Recast::Recast PROPERTIES IMPORTED_LOCATION "${RECAST_LIBRARY}"
                                                    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
    add_library(Recast::Detour UNKNOWN IMPORTED)
    set_target_properties(Recast::Detour PROPERTIES IMPORTED_LOCATION "${DETOUR_LIBRARY}"
                                                    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
    add_library(Recast::DetourCrowd UNKNOWN IMPORTED)
    set_target_properties(Recast::DetourCrowd PROPERTIES IMPORTED_LOCATION "${DETOURCROWD_LIBRARY}"
                                                         INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}"
                                                         INTERFACE_LINK_LIBRARIES "Recast::Detour")
endif()
