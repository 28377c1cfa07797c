int vireo_core_placeholder = 0;
