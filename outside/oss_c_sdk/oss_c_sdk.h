// oss_c_sdk: the object-storage upload library, loaded at run time by name.
// Plain C entry points (results: nonzero = success). Texts are UTF-8.
//
// Settings (no address or credential is built in): the INI file named by the
// environment variable OSS_C_SDK_CONFIG, else oss_c_sdk.ini beside the library:
//   [oss]
//   Endpoint=https://host[:port]   (https only; certificates are verified; the CA
//                                   bundle from SSL_CERT_FILE when set)
//   Bucket=name                    (first path segment of every object)
//   AccessKeyId=...
//   AccessKeySecret=...            (signs each request; never sent)
//   PartSize=1048576               (bytes per part, optional; at least 64 KiB)
//
// Requests carry "x-zy-date" and "Authorization: ZYOSS <id>:<signature>", the
// signature being Base64 of HMAC-SHA256(secret, METHOD "\n" date "\n" path?query).
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*oss_progress_callback)(int64_t consumed_bytes, int64_t total_bytes);

// Reads the settings; nonzero when they are complete.
typedef int (*oss_initialize_fn)(void);
// Forgets the settings.
typedef void (*oss_deinitialize_fn)(void);
// options: reserved, pass null. dir: remote folder ending in "/".
typedef int (*oss_create_dir_fn)(void* options, const char* dir);
// Uploads a local file as dir + the file's name in one request.
typedef int (*oss_put_object_to_dir_fn)(void* options, const char* dir, const char* local_file);
// Uploads a local file in parts: part_size 0 = the configured size; thread_num is
// reserved (0); offset -1 = from the start; length -1 = to the end. progress (may
// be null) is called with 0 first and then after each part, up to the total.
typedef int (*oss_multipart_upload_from_file_with_progress_fn)(void* options, const char* local_file,
                                                                const char* object_name, int64_t part_size,
                                                                int thread_num, int64_t offset, int64_t length,
                                                                oss_progress_callback progress);

#ifdef OSS_C_SDK_BUILD
#define OSS_API __attribute__((visibility("default")))
OSS_API int oss_initialize(void);
OSS_API void oss_deinitialize(void);
OSS_API int oss_create_dir(void* options, const char* dir);
OSS_API int oss_put_object_to_dir(void* options, const char* dir, const char* local_file);
OSS_API int oss_multipart_upload_from_file_with_progress(void* options, const char* local_file,
                                                         const char* object_name, int64_t part_size,
                                                         int thread_num, int64_t offset, int64_t length,
                                                         oss_progress_callback progress);
#endif

#ifdef __cplusplus
}
#endif
