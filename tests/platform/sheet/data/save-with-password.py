# One-off, called by make-fixtures.sh: saves an .xls again as an encrypted
# workbook through LibreOffice (argv: source, target).
import subprocess, time, uno, sys
from com.sun.star.beans import PropertyValue
def pv(n, v):
    p = PropertyValue(); p.Name = n; p.Value = v; return p
proc = subprocess.Popen(["soffice", "--headless", "--norestore", "-env:UserInstallation=file:///tmp/lo-fixture-profile",
                         '--accept=socket,host=localhost,port=2202;urp;'])
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for i in range(60):
    try:
        ctx = resolver.resolve("uno:socket,host=localhost,port=2202;urp;StarOffice.ComponentContext"); break
    except Exception:
        time.sleep(0.5)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(sys.argv[1]), "_blank", 0, (pv("Hidden", True),))
doc.storeToURL(uno.systemPathToFileUrl(sys.argv[2]), (pv("FilterName", "MS Excel 97"), pv("Password", "matkhau")))
doc.close(True)
try: desktop.terminate()
except Exception: pass
proc.wait(timeout=30)
