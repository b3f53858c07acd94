/* Plays a PinDMD for the display slave program, loaded into it with LD_PRELOAD in place of the
 * libusb-0.1 functions it calls. Two buses: the first holds another device, the second the display.
 * QUORVEX_FAKE_USB picks a fault: "no_device", "configuration_fails" or "claim_fails".
 * QUORVEX_FAKE_USB_RECORD names a file that every bulk write is appended to: the product id of the
 * device written to, the endpoint, the size and the time-out (four little-endian int32s), then the
 * bytes. A wrong configuration or interface number fails the same way a device would. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <usb.h>

struct usb_dev_handle {
    struct usb_device* device;
};

static int initialised;
static int busses_found;
static int devices_found;
static struct usb_bus busses[2];
static struct usb_device devices[2];
static struct usb_dev_handle handles[2];

static int mode_is(const char* mode) {
    const char* value = getenv("QUORVEX_FAKE_USB");
    return value != NULL && strcmp(value, mode) == 0;
}

void usb_init(void) { initialised = 1; }

int usb_find_busses(void) {
    if (!initialised) return 0;
    busses_found = 1;
    return 2;
}

int usb_find_devices(void) {
    if (!busses_found) return 0;
    memset(busses, 0, sizeof busses);
    memset(devices, 0, sizeof devices);
    busses[0].next = &busses[1];
    busses[1].prev = &busses[0];
    strcpy(busses[0].dirname, "001");
    strcpy(busses[1].dirname, "002");
    /* A keyboard, then the display (or a second keyboard when there is none). */
    devices[0].bus = &busses[0];
    devices[0].descriptor.idVendor = 0x046d;
    devices[0].descriptor.idProduct = 0xc31c;
    devices[1].bus = &busses[1];
    devices[1].descriptor.idVendor = mode_is("no_device") ? 0x046d : 0x0314;
    devices[1].descriptor.idProduct = mode_is("no_device") ? 0xc31d : 0xe457;
    busses[0].devices = &devices[0];
    busses[1].devices = &devices[1];
    devices_found = 1;
    return 2;
}

struct usb_bus* usb_get_busses(void) { return devices_found ? &busses[0] : NULL; }

usb_dev_handle* usb_open(struct usb_device* dev) {
    for (int i = 0; i < 2; ++i) {
        if (dev == &devices[i]) {
            handles[i].device = dev;
            return &handles[i];
        }
    }
    return NULL;
}

int usb_close(usb_dev_handle* dev) {
    if (dev) dev->device = NULL;
    return 0;
}

int usb_set_configuration(usb_dev_handle* dev, int configuration) {
    if (dev == NULL || dev->device == NULL || configuration != 1 || mode_is("configuration_fails")) return -5;
    return 0;
}

int usb_claim_interface(usb_dev_handle* dev, int interface) {
    if (dev == NULL || dev->device == NULL || interface != 0 || mode_is("claim_fails")) return -16;
    return 0;
}

int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size, int timeout) {
    if (dev == NULL || dev->device == NULL || size < 0) return -19;
    const char* path = getenv("QUORVEX_FAKE_USB_RECORD");
    if (path != NULL) {
        FILE* file = fopen(path, "ab");
        if (file != NULL) {
            const int header[4] = {dev->device->descriptor.idProduct, ep, size, timeout};
            fwrite(header, sizeof header, 1, file);
            fwrite(bytes, 1, (size_t)size, file);
            fclose(file);
        }
    }
    return size;
}
